# SPDX-License-Identifier: MIT
# The README's row for this architecture, read off the built program's ELF
# header rather than typed: word size (class), byte order, machine, and for
# ARM the float ABI that the EABI flags record. Then the link, from the ELF
# type and program headers: with STATIC, a static executable (no
# interpreter); otherwise a position-independent one (ET_DYN) with an
# interpreter, as the toolchain's fallback too where STATIC_ASKED is on.
# Included by a script made for the test, which sets PROGRAM, READELF, ARCH
# (the Debian architecture), README, STATIC_ASKED and STATIC.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/elf.cmake)

read_elf("${PROGRAM}")
set(shown "${elf_shown}")
set(interpreter ${elf_interpreter})
set(type ${elf_type})

if(STATIC)
    if(interpreter)
        check_failed("${PROGRAM} was to be linked statically, but is ${shown}")
    endif()
    message(STATUS "linked statically, as asked and as the toolchain can: ${shown}")
else()
    if(NOT type STREQUAL "DYN" OR NOT interpreter)
        check_failed("${PROGRAM} was to be a position-independent executable with an "
            "interpreter, but is ${shown}")
    endif()
    if(STATIC_ASKED)
        message(STATUS "linked dynamically, as this toolchain cannot link statically: ${shown}")
    else()
        message(STATUS "linked dynamically, as asked: ${shown}")
    endif()
endif()

set(row "| `${ARCH}` | ${elf_machine} | ${elf_bits} | ${elf_order} |")
if(elf_float_abi)
    string(APPEND row " ${elf_float_abi} |")
else()
    string(APPEND row " |")
endif()
message(STATUS "${row}")
# The column after these, how CI proves the row, is the documents test's.
file(STRINGS "${README}" readme)
set(found OFF)
foreach(line IN LISTS readme)
    string(FIND "${line}" "${row}" at)
    if(at EQUAL 0)
        set(found ON)
    endif()
endforeach()
if(NOT found)
    check_failed("${README} lacks the row that ${PROGRAM} shows, beginning:\n${row}")
endif()
check_held("the README's row and the link are the program's")
