# SPDX-License-Identifier: MIT
# Runs a test and gives its verdict, for every check and every negative
# control, from what the command said of itself (checker.cmake):
#
#   cmake -DVERDICT=held -P run_check.cmake -- <command>...
#       a check here: passes only where it ended with status 0 and said it
#       held
#   cmake -DVERDICT=rejected -DEXPECT=<regex> -P run_check.cmake -- <command>...
#       a check's negative control: passes only where the check ended with
#       a failure status, in its own rejection, saying what matches EXPECT
#   cmake -DVERDICT=failed -DEXPECT=<regex> -P run_check.cmake -- <command>...
#       a negative control of another tool (an analyser, a sanitizer, the
#       suite, CI's script): passes only where it ended with a failure
#       status, saying what matches EXPECT in its own words
#
# Each space in EXPECT matches a run of spaces and line breaks, as CMake
# wraps its messages. What the command wrote is shown either way; this
# runner's own words carry no mark.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/checker.cmake)

set(command "")
set(after_separator OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE ${last})
    if(after_separator)
        list(APPEND command "${CMAKE_ARGV${index}}")
    elseif(CMAKE_ARGV${index} STREQUAL "--")
        set(after_separator ON)
    endif()
endforeach()
set(usage "usage: cmake -DVERDICT=held|rejected|failed [-DEXPECT=<regex>] -P run_check.cmake "
    "-- <command>...")
if(NOT command OR NOT VERDICT MATCHES "^(held|rejected|failed)$")
    message(FATAL_ERROR ${usage})
endif()
if(VERDICT STREQUAL "held" AND DEFINED EXPECT)
    message(FATAL_ERROR "a check passes on its own word, with no EXPECT: " ${usage})
endif()
if(NOT VERDICT STREQUAL "held")
    words_judge("${EXPECT}" judging)
    if(NOT judging)
        message(FATAL_ERROR "a negative control needs the words of the rejection it is for, "
            "not '${EXPECT}', which any failure says: " ${usage})
    endif()
endif()

execute_process(COMMAND ${command}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    RESULT_VARIABLE status)
message("${output}")
list(JOIN command " " shown)

if(VERDICT STREQUAL "held")
    string(FIND "${output}" "${FORMAT_DEMO_HELD_MARK}" said)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "check: '${shown}' failed (${status})")
    elseif(said EQUAL -1)
        message(FATAL_ERROR "check: '${shown}' ended with status 0 without saying it held")
    endif()
    message(STATUS "check: held")
    return()
endif()

words_pattern("${EXPECT}" expect)
set(judged "${output}")
if(VERDICT STREQUAL "rejected")
    # Only the check's own rejection counts, and only what it says there.
    string(FIND "${output}" "${FORMAT_DEMO_FAILED_MARK}" at)
    if(at EQUAL -1)
        set(judged "")
    else()
        string(SUBSTRING "${output}" ${at} -1 judged)
    endif()
endif()
if(status STREQUAL "0")
    message(FATAL_ERROR "negative control: '${shown}' passed, status 0: it must fail here")
elseif(VERDICT STREQUAL "rejected" AND judged STREQUAL "")
    message(FATAL_ERROR "negative control: '${shown}' failed (${status}), but not in its own "
        "rejection: the check did not judge")
elseif(NOT judged MATCHES "${expect}")
    message(FATAL_ERROR "negative control: '${shown}' failed (${status}) without saying "
        "what matches /${EXPECT}/")
endif()
message(STATUS "negative control: failed as it must (${status}), saying '${CMAKE_MATCH_0}'")
