# SPDX-License-Identifier: MIT
# Runs the GoogleTest suite without something the harness needs, and judges
# what that changes. A case that fails there is run again as usual: one that
# fails both ways is its own test's to show, and is only listed here; one
# that fails only without is this check's failure, named.
#
#   cmake -DTESTS=<format-demo-tests> -DWITHOUT=proc|terminal|sigchld
#         [-DLAUNCHER=<ignoring-sigchld>] [-DMOVED_TO=<path>] -P check_without.cmake
#
# proc: as on a system that forbids reading another process's /proc
# files. The harness's own test must fail and say why, and every test that
# watches the program wait (those that record the property watches_a_wait)
# must skip with that reason.
# terminal: as in a build chroot with no /dev/pts. Every test on a terminal
# (those that record uses_a_terminal) must skip with the reason.
# sigchld: started by LAUNCHER with SIGCHLD ignored, as a launcher may leave
# it; the memory sweeps, long and unchanged by it, are left out.
# MOVED_TO, for a negative control, points the harness there instead: where
# it is after all.

include(${CMAKE_CURRENT_LIST_DIR}/suite_environment.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/skip.cmake)

set(nowhere "${CMAKE_CURRENT_BINARY_DIR}/no-${WITHOUT}-here")
set(suffix "")
if(DEFINED MOVED_TO)
    set(nowhere "${MOVED_TO}")
    # Reports of its own, as it may run beside the test it controls.
    set(suffix "-control")
endif()
set(launcher "")
set(filter "")
set(property "")
set(moved "")
# The suite expects its skips here: it is told not to fail them.
set(skips_fail --unset=FORMAT_DEMO_TEST_SKIPS_FAIL)
if(WITHOUT STREQUAL "proc")
    set(moved FORMAT_DEMO_TEST_PROC_ROOT=${nowhere})
    set(condition "with /proc unreadable")
    set(property watches_a_wait)
    set(reason "cannot read [^\n]*/no-proc-here/PID/syscall of a running program")
    set(unable_here "cannot read [^\n]*/PID/syscall of a running program")
elseif(WITHOUT STREQUAL "terminal")
    set(moved FORMAT_DEMO_TEST_PTMX=${nowhere})
    set(condition "with no pseudo-terminal")
    set(property uses_a_terminal)
    set(reason "no pseudo-terminal can be opened here \\(open [^\n]*/no-terminal-here")
    set(unable_here "no pseudo-terminal can be opened here")
elseif(WITHOUT STREQUAL "sigchld")
    set(launcher "${LAUNCHER}")
    set(condition "with SIGCHLD ignored")
    set(filter "--gtest_filter=-*Memory*")
    set(skips_fail "")
else()
    message(FATAL_ERROR "WITHOUT is proc, terminal or sigchld, not '${WITHOUT}'")
endif()
suite_environment(unset)

# The name a case's element of the report gives it: Suite.Case.
function(case_name case out)
    string(REGEX MATCH "name=\"([^\"]*)\"" name "${case}")
    set(name "${CMAKE_MATCH_1}")
    string(REGEX MATCH "classname=\"([^\"]*)\"" suite "${case}")
    set(${out} "${CMAKE_MATCH_1}.${name}" PARENT_SCOPE)
endfunction()

# Runs the suite, or the cases of FILTER, with the environment and launcher
# given, and sets <prefix>_failed, <prefix>_cases (each case's element of
# the report) and <prefix>_output.
#   run_suite(<prefix> <report> <filter> <launcher> <variable=value>...)
function(run_suite prefix report filter launcher)
    file(REMOVE "${report}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env ${unset} ${skips_fail} ${ARGN}
            ${launcher} ${TESTS} ${filter} --gtest_output=xml:${report}
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output
        RESULT_VARIABLE status
        TIMEOUT 140)
    if(NOT EXISTS "${report}")
        message(FATAL_ERROR "the suite wrote no report; status ${status}, output:\n${output}")
    endif()
    file(READ "${report}" xml)
    string(REPLACE ";" "," xml "${xml}")
    string(REPLACE "<testcase " ";<testcase " cases "${xml}")
    list(POP_FRONT cases)
    set(failed "")
    foreach(case IN LISTS cases)
        case_name("${case}" name)
        if(case MATCHES "<failure ")
            list(APPEND failed "${name}")
        endif()
    endforeach()
    set(${prefix}_failed "${failed}" PARENT_SCOPE)
    set(${prefix}_cases "${cases}" PARENT_SCOPE)
    set(${prefix}_output "${output}" PARENT_SCOPE)
endfunction()

run_suite(under "${CMAKE_CURRENT_BINARY_DIR}/without-${WITHOUT}${suffix}.xml" "${filter}"
    "${launcher}" ${moved})

set(problems "")
set(skipped 0)
set(unable 0)
set(harness_failed OFF)
set(harness_says_why OFF)
foreach(case IN LISTS under_cases)
    case_name("${case}" name)
    if(WITHOUT STREQUAL "proc" AND name STREQUAL "Harness.SeesTheProgramWait")
        if(case MATCHES "<failure ")
            set(harness_failed ON)
        endif()
        if(case MATCHES "${reason}")
            set(harness_says_why ON)
        endif()
    elseif(property AND case MATCHES "<property name=\"${property}\"")
        if(DEFINED MOVED_TO AND case MATCHES "result=\"skipped\"" AND case MATCHES "${unable_here}")
            math(EXPR unable "${unable} + 1")
        endif()
        if(NOT case MATCHES "result=\"skipped\"")
            string(APPEND problems "${name} has the property ${property} but did not skip\n")
        elseif(NOT case MATCHES "${reason}")
            string(APPEND problems "${name} skipped without saying why\n")
        else()
            math(EXPR skipped "${skipped} + 1")
        endif()
    endif()
endforeach()
# A control that finds its tests skipping for want of the very thing it
# moves back has no case to make on this machine.
if(unable GREATER 0)
    skip_test("${unable} tests with the property ${property} cannot run here even with "
        "${MOVED_TO}, so this control has nothing to show")
endif()
if(WITHOUT STREQUAL "proc")
    if(NOT harness_failed)
        string(APPEND problems "Harness.SeesTheProgramWait passed with the wait unseen\n")
    elseif(NOT harness_says_why)
        string(APPEND problems "Harness.SeesTheProgramWait does not say why\n")
    endif()
    list(REMOVE_ITEM under_failed Harness.SeesTheProgramWait)
endif()
if(property AND skipped LESS 10)
    string(APPEND problems "only ${skipped} tests with the property ${property} skipped\n")
endif()

# The cases that failed, run again as usual.
if(under_failed)
    list(JOIN under_failed ":" again)
    run_suite(usual "${CMAKE_CURRENT_BINARY_DIR}/with-${WITHOUT}${suffix}.xml"
        "--gtest_filter=${again}" "")
    set(only_under ${under_failed})
    if(usual_failed)
        list(REMOVE_ITEM only_under ${usual_failed})
        list(JOIN usual_failed "\n  " shown)
        message(STATUS "failing ${condition} and as usual, so left to their own tests:\n  "
            "${shown}")
    endif()
    if(only_under)
        list(JOIN only_under "\n  " shown)
        string(APPEND problems "failing only ${condition}:\n  ${shown}\n")
    endif()
endif()

if(problems)
    message(FATAL_ERROR "${problems}the suite's output ${condition}:\n${under_output}")
endif()
message(STATUS "the suite ${condition} changes nothing it should not")
