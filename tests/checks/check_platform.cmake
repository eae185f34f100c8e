# SPDX-License-Identifier: MIT
# The program's platform, read off its ELF header rather than typed: with
# ARCH (the Debian architecture), its row of PLATFORMS (expected/
# platforms.txt: word size, byte order, machine, and for ARM the float ABI
# that the EABI flags record); with STATIC, its link, from the ELF type and
# program headers: where STATIC is on, a static executable (no
# interpreter); otherwise a position-independent one (ET_DYN) with an
# interpreter, as the toolchain's fallback too where STATIC_ASKED is on.
# Included by a script made for the test, which sets PROGRAM, READELF, and
# ARCH with PLATFORMS, or STATIC with STATIC_ASKED.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/elf.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/tables.cmake)

read_elf("${PROGRAM}")
set(shown "${elf_shown}")

if(DEFINED STATIC)
    if(STATIC)
        if(elf_interpreter)
            check_failed("${PROGRAM} was to be linked statically, but is ${shown}")
        endif()
        check_held("linked statically, as asked and as the toolchain can: ${shown}")
    elseif(NOT elf_type STREQUAL "DYN" OR NOT elf_interpreter)
        check_failed("${PROGRAM} was to be a position-independent executable with an "
            "interpreter, but is ${shown}")
    elseif(STATIC_ASKED)
        check_held("linked dynamically, as this toolchain cannot link statically: ${shown}")
    else()
        check_held("linked dynamically, as asked: ${shown}")
    endif()
    return()
endif()

set(row ${elf_machine} ${elf_bits} ${elf_order} ${elf_float_abi})
list(JOIN row "\t" shown_row)
read_table("${PLATFORMS}" platform architectures)
if(NOT ARCH IN_LIST architectures)
    check_failed("${PLATFORMS} lacks the row that ${PROGRAM} shows:\n${ARCH}\t${shown_row}")
endif()
if(NOT platform_${ARCH} STREQUAL row)
    list(JOIN platform_${ARCH} "\t" listed)
    check_failed("${PLATFORMS} gives ${ARCH} as\n${listed}\nbut ${PROGRAM} shows\n${shown_row}")
endif()
check_held("${PROGRAM} is ${ARCH}, as ${PLATFORMS} lists it: ${shown_row}")
