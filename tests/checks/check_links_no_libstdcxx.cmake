# SPDX-License-Identifier: MIT
# Fails unless PROGRAM is built on libc++ alone: it names no libstdc++
# library and holds none of its symbols, static link or not.
#   cmake -DPROGRAM=... -DNM=... -DREADELF=... -P links_no_libstdcxx.cmake

include(${CMAKE_CURRENT_LIST_DIR}/elf.cmake)

execute_process(COMMAND ${READELF} --dynamic ${PROGRAM}
    OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
if(dynamic MATCHES "libstdc\\+\\+")
    check_failed("${PROGRAM} needs libstdc++:\n${dynamic}")
endif()

execute_process(COMMAND ${NM} ${PROGRAM}
    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
if(symbols MATCHES "${elf_libstdcxx_symbols}")
    check_failed("${PROGRAM} holds libstdc++ symbols")
endif()
if(NOT symbols MATCHES "${elf_libcxx_symbols}")
    check_failed("${PROGRAM} holds no libc++ symbols: is it built on libc++?")
endif()
check_held("${PROGRAM}: libc++ only")
