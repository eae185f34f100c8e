# SPDX-License-Identifier: MIT
# Runs the GoogleTest suite with the harness's /proc moved where nothing is,
# as on a system that forbids reading another process's /proc files: the
# harness's own test must fail and say why, and every test that watches the
# program wait (those that record the property watches_a_wait) must skip
# with that reason, not fail. Other tests are not judged here: their faults
# are their own tests' to show.
#   cmake -DTESTS=<format-demo-tests> -P check_without_proc.cmake

set(nowhere "${CMAKE_CURRENT_BINARY_DIR}/no-proc-here")
set(report "${CMAKE_CURRENT_BINARY_DIR}/without-proc.xml")
file(REMOVE_RECURSE "${nowhere}" "${report}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env FORMAT_DEMO_TEST_PROC_ROOT=${nowhere} ${TESTS}
        --gtest_output=xml:${report}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    RESULT_VARIABLE status
    TIMEOUT 50)

set(problems "")
if(status EQUAL 0)
    string(APPEND problems "the suite passed with the wait unseen\n")
endif()
if(NOT EXISTS "${report}")
    message(FATAL_ERROR "the suite wrote no report; status ${status}, output:\n${output}")
endif()

# One element of the report for each test.
file(READ "${report}" xml)
string(REPLACE ";" "," xml "${xml}")
string(REPLACE "<testcase " ";<testcase " tests "${xml}")
list(POP_FRONT tests)
set(skipped 0)
set(harness_test "")
foreach(test IN LISTS tests)
    string(REGEX MATCH "name=\"([^\"]*)\"" name "${test}")
    set(name "${CMAKE_MATCH_1}")
    string(REGEX MATCH "classname=\"([^\"]*)\"" suite "${test}")
    set(name "${CMAKE_MATCH_1}.${name}")
    if(name STREQUAL "Harness.SeesTheProgramWait")
        set(harness_test "${test}")
    elseif(test MATCHES "<property name=\"watches_a_wait\"")
        if(test MATCHES "result=\"skipped\"")
            math(EXPR skipped "${skipped} + 1")
        else()
            string(APPEND problems "${name} watches a wait but did not skip\n")
        endif()
    endif()
endforeach()
if(NOT harness_test MATCHES "<failure ")
    string(APPEND problems "Harness.SeesTheProgramWait did not fail\n")
elseif(NOT harness_test MATCHES "cannot read [^\n]*/no-proc-here/PID/syscall of a running program")
    string(APPEND problems "Harness.SeesTheProgramWait does not say why\n")
endif()
if(skipped LESS 10)
    string(APPEND problems "only ${skipped} tests that watch a wait skipped\n")
endif()
if(problems)
    message(FATAL_ERROR "${problems}status ${status}, output:\n${output}")
endif()
