# SPDX-License-Identifier: MIT
# Runs the GoogleTest suite with something the harness needs moved where
# nothing is, and judges what it does then. Other tests are not judged here:
# their faults are their own tests' to show.
#
#   cmake -DTESTS=<format-demo-tests> -DWITHOUT=proc|terminal [-DMOVED_TO=<path>]
#         -P check_without.cmake
#
# proc: as on a system that forbids reading another process's /proc
# files. The harness's own test must fail and say why, and every test that
# watches the program wait (those that record the property watches_a_wait)
# must skip with that reason.
# terminal: as in a build chroot with no /dev/pts. Every test on a terminal
# (those that record uses_a_terminal) must skip with the reason, and the
# suite pass. MOVED_TO, for a negative control, points the harness there
# instead.

set(nowhere "${CMAKE_CURRENT_BINARY_DIR}/no-${WITHOUT}-here")
set(report "${CMAKE_CURRENT_BINARY_DIR}/without-${WITHOUT}.xml")
if(DEFINED MOVED_TO) # for a negative control: where it is after all
    set(nowhere "${MOVED_TO}")
    # A report of its own, as it may run beside the test it controls.
    set(report "${CMAKE_CURRENT_BINARY_DIR}/without-${WITHOUT}-control.xml")
endif()
if(WITHOUT STREQUAL "proc")
    set(variable FORMAT_DEMO_TEST_PROC_ROOT)
    set(property watches_a_wait)
    set(reason "cannot read [^\n]*/no-proc-here/PID/syscall of a running program")
    set(unable_here "cannot read [^\n]*/PID/syscall of a running program")
elseif(WITHOUT STREQUAL "terminal")
    set(variable FORMAT_DEMO_TEST_PTMX)
    set(property uses_a_terminal)
    set(reason "no pseudo-terminal can be opened here \\(open [^\n]*/no-terminal-here")
    set(unable_here "no pseudo-terminal can be opened here")
else()
    message(FATAL_ERROR "WITHOUT is proc or terminal, not '${WITHOUT}'")
endif()
file(REMOVE_RECURSE "${report}")
include(${CMAKE_CURRENT_LIST_DIR}/suite_environment.cmake)
suite_environment(unset)
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${unset} --unset=FORMAT_DEMO_TEST_SKIPS_FAIL
        ${variable}=${nowhere} ${TESTS}
        --gtest_output=xml:${report}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    RESULT_VARIABLE status
    TIMEOUT 100)

set(problems "")
if(WITHOUT STREQUAL "proc" AND status EQUAL 0)
    string(APPEND problems "the suite passed with the wait unseen\n")
elseif(WITHOUT STREQUAL "terminal" AND NOT status EQUAL 0)
    string(APPEND problems "the suite failed without a terminal\n")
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
set(unable 0)
set(harness_test "")
foreach(test IN LISTS tests)
    string(REGEX MATCH "name=\"([^\"]*)\"" name "${test}")
    set(name "${CMAKE_MATCH_1}")
    string(REGEX MATCH "classname=\"([^\"]*)\"" suite "${test}")
    set(name "${CMAKE_MATCH_1}.${name}")
    if(WITHOUT STREQUAL "proc" AND name STREQUAL "Harness.SeesTheProgramWait")
        set(harness_test "${test}")
    elseif(test MATCHES "<property name=\"${property}\"")
        if(DEFINED MOVED_TO AND test MATCHES "result=\"skipped\"" AND test MATCHES "${unable_here}")
            math(EXPR unable "${unable} + 1")
        endif()
        if(NOT test MATCHES "result=\"skipped\"")
            string(APPEND problems "${name} has the property ${property} but did not skip\n")
        elseif(NOT test MATCHES "${reason}")
            string(APPEND problems "${name} skipped without saying why\n")
        else()
            math(EXPR skipped "${skipped} + 1")
        endif()
    endif()
endforeach()
if(WITHOUT STREQUAL "proc")
    if(NOT harness_test MATCHES "<failure ")
        string(APPEND problems "Harness.SeesTheProgramWait did not fail\n")
    elseif(NOT harness_test MATCHES "${reason}")
        string(APPEND problems "Harness.SeesTheProgramWait does not say why\n")
    endif()
endif()
# A control that finds its tests skipping for want of the very thing it
# moves back has no case to make on this machine.
if(unable GREATER 0)
    message(FATAL_ERROR "format-demo-test-skipped: ${unable} tests with the property ${property} "
        "cannot run here even with ${MOVED_TO}, so this control has nothing to show")
endif()
if(skipped LESS 10)
    string(APPEND problems "only ${skipped} tests with the property ${property} skipped\n")
endif()
if(problems)
    message(FATAL_ERROR "${problems}status ${status}, output:\n${output}")
endif()
