# SPDX-License-Identifier: MIT
# Of a ctest run, read from its log (LOG, Testing/Temporary/LastTest.log):
# at least one test skipped, and each that skipped says WHY in its output.
# CI runs it on the tests of a statically linked program, where those that
# preload a library skip; no build registers it.
#   cmake -DLOG=<LastTest.log> -DWHY=<words> -P check_skipped.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/checker.cmake)

file(READ "${LOG}" log)
string(REGEX MATCHALL "\n[0-9]+/[0-9]+ Testing: [^\n]+" starts "\n${log}")
set(skipped "")
set(failures "")
foreach(start IN LISTS starts)
    string(REGEX REPLACE "^\n[0-9]+/[0-9]+ Testing: " "" name "${start}")
    string(FIND "${log}" "Testing: ${name}\n" from)
    string(FIND "${log}" "\"${name}\" end time:" to)
    math(EXPR length "${to} - ${from}")
    string(SUBSTRING "${log}" ${from} ${length} record)
    if(NOT record MATCHES "\nSkip regular expression found in output")
        continue()
    endif()
    list(APPEND skipped "${name}")
    string(FIND "${record}" "${WHY}" said)
    if(said EQUAL -1)
        string(APPEND failures "${name} skipped without saying '${WHY}'\n")
    endif()
endforeach()
if(NOT skipped)
    check_failed("no test skipped in the run ${LOG} logs, of ${WHY}")
endif()
if(failures)
    check_failed("${failures}")
endif()
list(LENGTH skipped count)
check_held("the ${count} tests that skipped in ${LOG} say '${WHY}'")
