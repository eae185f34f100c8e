# SPDX-License-Identifier: MIT
# The start-up ordering a program was linked with (ORDER) is the one made
# for the C++ library it holds, as its symbols show: an ordering of the
# other library's symbols places few of this one's. How many of the
# symbols it lists the program has is said, not judged: a library of
# another version names some of them otherwise.
# Included by a script made for the test, which sets PROGRAM, NM and ORDER.

include(${CMAKE_CURRENT_LIST_DIR}/elf.cmake)

if(ORDER STREQUAL "")
    skip_test("${PROGRAM} was linked without a start-up ordering: configuring said why")
endif()
execute_process(COMMAND ${NM} --defined-only ${PROGRAM}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} ${PROGRAM} gave ${status}: ${errors}")
endif()
if(symbols MATCHES "${elf_libcxx_symbols}")
    set(held libc++)
elseif(symbols MATCHES "${elf_libstdcxx_symbols}")
    set(held libstdc++)
else()
    check_failed("${PROGRAM} holds the symbols of no C++ library this check knows")
endif()
get_filename_component(name "${ORDER}" NAME)
if(NOT name STREQUAL "startup-order-${held}.txt")
    check_failed("${PROGRAM} holds ${held}, but was linked with ${name}, which is the ordering "
        "for another library")
endif()

string(REGEX MATCHALL "[^\n]+" defined "${symbols}")
list(TRANSFORM defined REPLACE "^[0-9a-f]* *[A-Za-z] " "")
file(STRINGS "${ORDER}" listed REGEX "^[^#]")
set(found 0)
foreach(symbol IN LISTS listed)
    if(symbol IN_LIST defined)
        math(EXPR found "${found} + 1")
    endif()
endforeach()
list(LENGTH listed count)
check_held("${PROGRAM} holds ${held} and ${found} of the ${count} symbols its ordering, "
    "${name}, lists")
