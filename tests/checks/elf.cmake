# SPDX-License-Identifier: MIT
# Reads what the platform and status checks need of a program's ELF
# headers, through READELF (the toolchain's readelf, or else one found
# here), and the symbols that show a program's C++ library: included by the
# platform, status and link checks.
#
#   read_elf(<program>) sets
#     elf_machine      the machine, as the README's platform table names it
#     elf_bits         32-bit or 64-bit
#     elf_order        little-endian or big-endian
#     elf_float_abi    for ARM: hard-float or soft-float, as the EABI flags
#                      record; otherwise empty
#     elf_type         the ELF type: EXEC or DYN
#     elf_shown        the type and whether it has an interpreter, in words
#     elf_interpreter  ON where a program header asks for one (INTERP)

# The symbols that show which C++ library a program holds, for the link
# checks: libc++'s inline namespace; libstdc++'s std::cout and its
# std::string ABI namespace.
set(elf_libcxx_symbols "_ZNSt3__1")
set(elf_libstdcxx_symbols "_ZSt4cout|_ZNSt7__cxx11")

# readelf's name for each machine, then the README's.
set(elf_machines
    "Advanced Micro Devices X86-64" "x86-64" "Intel 80386" "x86" "AArch64" "AArch64"
    "ARM" "ARM" "MIPS R3000" "MIPS" "PowerPC" "PowerPC" "PowerPC64" "POWER"
    "IBM S/390" "s390" "Alpha" "Alpha" "HPPA" "PA-RISC" "MC68000" "m68k"
    "Sparc v9" "SPARC" "RISC-V" "RISC-V" "Renesas / SuperH SH" "SuperH" "ARCv2" "ARC")

function(read_elf program)
    if(NOT READELF)
        find_program(READELF NAMES readelf llvm-readelf)
    endif()
    if(NOT READELF)
        message(FATAL_ERROR "no readelf to read ${program} with")
    endif()
    # In the C locale: binutils translates the field names.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
            ${READELF} --file-header --program-headers --wide ${program}
        OUTPUT_VARIABLE headers ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT headers MATCHES "Class: +ELF(32|64)\n")
        check_failed("${program} is not an ELF file: ${READELF} gave ${status}: ${errors}")
    endif()
    set(bits "${CMAKE_MATCH_1}-bit")
    string(REGEX MATCH "Data: +[^\n]*(little|big) endian" order "${headers}")
    set(order "${CMAKE_MATCH_1}-endian")
    string(REGEX MATCH "Machine: +([^\n]*[^ \n])" machine "${headers}")
    set(named "${CMAKE_MATCH_1}")
    list(FIND elf_machines "${named}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${program}: ELF machine '${named}' is not in this check's list")
    endif()
    math(EXPR at "${at} + 1")
    list(GET elf_machines ${at} machine)
    set(float_abi "")
    if(machine STREQUAL "ARM" AND headers MATCHES "Flags: +[^\n]*(hard|soft)-float ABI")
        set(float_abi "${CMAKE_MATCH_1}-float")
    endif()
    string(REGEX MATCH "Type: +([A-Z]+)" type "${headers}")
    set(type "${CMAKE_MATCH_1}")
    if(type STREQUAL "EXEC")
        set(shown "an executable (ET_EXEC)")
    elseif(type STREQUAL "DYN")
        set(shown "position-independent (ET_DYN)")
    else()
        set(shown "of ELF type ${type}")
    endif()
    set(interpreter OFF)
    if(headers MATCHES "\n +INTERP ")
        set(interpreter ON)
        string(APPEND shown ", with an interpreter")
    else()
        string(APPEND shown ", with no interpreter")
    endif()
    foreach(result machine bits order float_abi type shown interpreter)
        set(elf_${result} "${${result}}" PARENT_SCOPE)
    endforeach()
endfunction()
