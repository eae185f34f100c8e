# SPDX-License-Identifier: MIT
# The negative controls' runner (NEGATIVE_CONTROL) held to what it is for,
# outside itself: on a command that succeeds it fails, saying so; on one
# that fails without the words it must say, it fails, saying so; on one
# that fails saying them, it passes.
# Included by a script made for the test, which sets NEGATIVE_CONTROL.

cmake_minimum_required(VERSION 3.25)

set(failures "")
# run_control(<name> <status wanted: 0 or failure> <output wanted> <expect> <command>...)
function(run_control name wanted said expect)
    execute_process(COMMAND ${CMAKE_COMMAND} "-DEXPECT=${expect}" -P "${NEGATIVE_CONTROL}" -- ${ARGN}
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    if(wanted STREQUAL "0" AND NOT status STREQUAL "0")
        string(APPEND failures "${name}: the runner failed (${status}):\n${output}\n")
    elseif(NOT wanted STREQUAL "0" AND status STREQUAL "0")
        string(APPEND failures "${name}: the runner passed:\n${output}\n")
    elseif(NOT output MATCHES "${said}")
        string(APPEND failures "${name}: the runner did not say /${said}/:\n${output}\n")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

run_control("a command that succeeds" failure "passed, status 0" "anything"
    ${CMAKE_COMMAND} -E echo "anything")
run_control("a command that fails without the words" failure "without saying" "words never said"
    ${CMAKE_COMMAND} -E false)
run_control("a command that fails saying them" 0 "failed as it must" "no such file"
    ${CMAKE_COMMAND} -E cat "${CMAKE_CURRENT_LIST_DIR}/no such file")

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
message(STATUS "the negative controls' runner fails what it must and passes what it must")
