# SPDX-License-Identifier: MIT
# Reads what the platform and status checks need from a program's ELF
# header and program headers: included by them.
#
#   read_elf(<program>) sets
#     elf_machine      the machine, as the README's platform table names it
#     elf_bits         32-bit or 64-bit
#     elf_order        little-endian or big-endian
#     elf_float_abi    for ARM: hard-float or soft-float, as the EABI flags
#                      record; otherwise empty
#     elf_type         the ELF type, as a number
#     elf_shown        the type and whether it has an interpreter, in words
#     elf_interpreter  ON where a program header asks for one (PT_INTERP)

# byte(<offset>) and field(<offset> <size>), as numbers, in the file's byte
# order, from what `header` holds.
function(byte offset out)
    math(EXPR at "${offset} * 2")
    string(SUBSTRING "${header}" ${at} 2 hex)
    math(EXPR value "0x${hex}")
    set(${out} ${value} PARENT_SCOPE)
endfunction()
function(field offset size out)
    set(hex "")
    math(EXPR last "${size} - 1")
    foreach(index RANGE ${last})
        math(EXPR at "(${offset} + ${index}) * 2")
        string(SUBSTRING "${header}" ${at} 2 pair)
        if(little_endian)
            string(PREPEND hex "${pair}")
        else()
            string(APPEND hex "${pair}")
        endif()
    endforeach()
    math(EXPR value "0x${hex}")
    set(${out} ${value} PARENT_SCOPE)
endfunction()

# named(<number> <out> <number> <name>...): the name the list pairs with
# the number, or nothing where it has none.
function(named number out)
    set(pairs ${ARGN})
    list(FIND pairs ${number} at)
    set(name "")
    if(NOT at EQUAL -1)
        math(EXPR at "${at} + 1")
        list(GET pairs ${at} name)
    endif()
    set(${out} "${name}" PARENT_SCOPE)
endfunction()

function(read_elf PROGRAM)
    file(READ "${PROGRAM}" header HEX LIMIT 64)
    if(NOT header MATCHES "^7f454c46")
        message(FATAL_ERROR "${PROGRAM} is not an ELF file")
    endif()

    byte(4 class)
    byte(5 data)
    set(little_endian OFF)
    if(data EQUAL 1)
        set(little_endian ON)
        set(order "little-endian")
    elseif(data EQUAL 2)
        set(order "big-endian")
    else()
        message(FATAL_ERROR "${PROGRAM}: unknown ELF byte order ${data}")
    endif()
    if(class EQUAL 1)
        set(bits 32-bit)
        set(flags_offset 36)
    elseif(class EQUAL 2)
        set(bits 64-bit)
        set(flags_offset 48)
    else()
        message(FATAL_ERROR "${PROGRAM}: unknown ELF class ${class}")
    endif()

    field(18 2 machine_number)
    named(${machine_number} machine 3 "x86" 4 "m68k" 8 "MIPS" 15 "PA-RISC" 20 "PowerPC" 21 "POWER"
        22 "s390" 40 "ARM" 42 "SuperH" 43 "SPARC" 62 "x86-64" 183 "AArch64" 195 "ARC" 243 "RISC-V"
        36902 "Alpha")
    if(machine STREQUAL "")
        message(FATAL_ERROR "${PROGRAM}: ELF machine ${machine_number} is not in this check's list")
    endif()

    set(float_abi "")
    if(machine STREQUAL "ARM")
        field(${flags_offset} 4 flags)
        math(EXPR hard "${flags} & 0x400")
        math(EXPR soft "${flags} & 0x200")
        if(hard)
            set(float_abi "hard-float")
        elseif(soft)
            set(float_abi "soft-float")
        endif()
    endif()

    # The link.
    field(16 2 type)
    if(class EQUAL 1)
        field(28 4 program_headers)
        field(42 2 entry_size)
        field(44 2 entries)
    else()
        field(32 8 program_headers)
        field(54 2 entry_size)
        field(56 2 entries)
    endif()
    math(EXPR size "${entry_size} * ${entries}")
    file(READ "${PROGRAM}" header HEX OFFSET ${program_headers} LIMIT ${size})
    set(interpreter OFF)
    if(entries GREATER 0)
        math(EXPR last "${entries} - 1")
        foreach(index RANGE ${last})
            math(EXPR at "${index} * ${entry_size}")
            field(${at} 4 segment)
            if(segment EQUAL 3) # PT_INTERP
                set(interpreter ON)
            endif()
        endforeach()
    endif()
    named(${type} shown 2 "an executable (ET_EXEC)" 3 "position-independent (ET_DYN)")
    if(shown STREQUAL "")
        set(shown "of ELF type ${type}")
    endif()
    if(interpreter)
        string(APPEND shown ", with an interpreter")
    else()
        string(APPEND shown ", with no interpreter")
    endif()
    foreach(result machine bits order float_abi type shown interpreter)
        set(elf_${result} "${${result}}" PARENT_SCOPE)
    endforeach()
endfunction()
