# SPDX-License-Identifier: MIT
# Runs the GoogleTest suite with the harness's /proc moved where nothing is,
# as on a system that forbids reading another process's /proc files: the
# harness's own test must fail and say why, and every other test that
# watches the program wait must skip with that reason, not fail.
#   cmake -DTESTS=<format-demo-tests> -P check_without_proc.cmake

set(nowhere "${CMAKE_CURRENT_BINARY_DIR}/no-proc-here")
file(REMOVE_RECURSE "${nowhere}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env FORMAT_DEMO_TEST_PROC_ROOT=${nowhere} ${TESTS}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    RESULT_VARIABLE status
    TIMEOUT 50)

set(problems "")
if(status EQUAL 0)
    string(APPEND problems "the suite passed with the wait unseen\n")
endif()
if(NOT output MATCHES "\\[  FAILED  \\] 1 test, listed below:\n\\[  FAILED  \\] Harness\\.SeesTheProgramWait\n")
    string(APPEND problems "Harness.SeesTheProgramWait is not the one test that failed\n")
endif()
if(NOT output MATCHES "cannot read [^\n]*/no-proc-here/PID/syscall of a running program")
    string(APPEND problems "no failure says why\n")
endif()
if(NOT output MATCHES "\\[  SKIPPED \\] ([0-9]+) tests?, listed below")
    string(APPEND problems "no test skipped\n")
elseif(CMAKE_MATCH_1 LESS 10)
    string(APPEND problems "only ${CMAKE_MATCH_1} tests skipped\n")
endif()
if(problems)
    message(FATAL_ERROR "${problems}status ${status}, output:\n${output}")
endif()
