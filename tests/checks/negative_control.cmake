# SPDX-License-Identifier: MIT
# A negative control: runs a check on what it must reject, and passes only
# where the check ran, ended with a failure status and said why. Matching
# the words alone would pass a check that says them and succeeds, one that
# can no longer fail.
#
#   cmake -DEXPECT=<regex> -P negative_control.cmake -- <command> [<argument>...]
#
# Each space in EXPECT matches a run of spaces and line breaks, as CMake
# wraps its messages. What the command wrote is shown either way.

cmake_minimum_required(VERSION 3.25)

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
if(NOT command OR NOT DEFINED EXPECT)
    message(FATAL_ERROR "usage: cmake -DEXPECT=<regex> -P negative_control.cmake -- <command>...")
endif()

execute_process(COMMAND ${command}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    RESULT_VARIABLE status)
message("${output}")
string(REPLACE " " "[\n ]+" expect "${EXPECT}")
list(JOIN command " " shown)
if(status STREQUAL "0")
    message(FATAL_ERROR "negative control: '${shown}' passed, status 0: it must fail here")
elseif(NOT output MATCHES "${expect}")
    message(FATAL_ERROR "negative control: '${shown}' failed (${status}) without saying "
        "what matches /${EXPECT}/")
endif()
message(STATUS "negative control: failed as it must (${status}), saying '${CMAKE_MATCH_0}'")
