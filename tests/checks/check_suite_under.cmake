# SPDX-License-Identifier: MIT
# Runs the GoogleTest suite without something the harness needs, and judges
# what that changes. A case that fails there is run again as usual: one that
# fails both ways is its own test's to show, and is only listed here; one
# that fails only without is this check's failure, named.
#
#   TESTS     the suite, format-demo-tests
#   WITHOUT   proc, terminal or sigchld
#   LAUNCHER  for sigchld: the command to start the suite with, which
#             must ignore SIGCHLD for it: shown first on PROBE, whose probe
#             fails where SIGCHLD is ignored
#   PROBE     for sigchld: ignoring-sigchld
#   MOVED_TO  for a negative control, see below
#   FILTER    the cases to run, a --gtest_filter pattern
#   BASH      bash, which runs the cases that failed again, at once
#   LISTED    a case that must fail both ways, and so be only listed
# set by a script made for the test, before it includes this file.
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
include(${CMAKE_CURRENT_LIST_DIR}/checker.cmake)

# Its reports go in TEST_WORK, the run's own folder.
set(nowhere "${TEST_WORK}/no-${WITHOUT}-here")
if(DEFINED MOVED_TO)
    set(nowhere "${MOVED_TO}")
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
    set(launcher ${LAUNCHER})
    set(condition "with SIGCHLD ignored")
    set(filter "--gtest_filter=-*Memory*")
    set(skips_fail "")
    # The condition applied, or the check shows nothing.
    execute_process(COMMAND ${launcher} ${PROBE} --probe
        OUTPUT_VARIABLE probed ERROR_VARIABLE probed RESULT_VARIABLE status)
    if(status STREQUAL "0" OR NOT probed MATCHES "SIGCHLD is ignored")
        check_failed("'${launcher}' did not start the suite with SIGCHLD ignored: its probe gave "
            "${status}: ${probed}")
    endif()
else()
    message(FATAL_ERROR "WITHOUT is proc, terminal or sigchld, not '${WITHOUT}'")
endif()
if(DEFINED FILTER)
    set(filter "--gtest_filter=${FILTER}")
endif()
suite_environment(unset)

# The name a case's element of the report gives it: Suite.Case.
function(case_name case out)
    string(REGEX MATCH "name=\"([^\"]*)\"" name "${case}")
    set(name "${CMAKE_MATCH_1}")
    string(REGEX MATCH "classname=\"([^\"]*)\"" suite "${case}")
    set(${out} "${CMAKE_MATCH_1}.${name}" PARENT_SCOPE)
endfunction()

# Reads a report of the suite into <prefix>_failed (the cases that failed)
# and <prefix>_cases (each case's element of the report).
function(read_report prefix report)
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
endfunction()

# The bounds: a program that hangs or spins fails each case it hangs in
# after the harness's own patience, and the check with it, well within two
# minutes; the suite, which takes seconds, is never waited out twice.
set(suite_patience 45)
set(rerun_patience 30)
math(EXPR rerun_backstop "${rerun_patience} + 10")

# Runs the suite, or the cases of FILTER, with the environment and launcher
# given, and sets <prefix>_failed, <prefix>_cases and <prefix>_output.
#   run_suite(<prefix> <report> <filter> <launcher> <variable=value>...)
function(run_suite prefix report filter launcher)
    file(REMOVE "${report}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env ${unset} ${skips_fail} ${ARGN}
            ${launcher} ${TESTS} ${filter} --gtest_output=xml:${report}
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output
        RESULT_VARIABLE status
        TIMEOUT ${suite_patience})
    if(NOT EXISTS "${report}")
        message(FATAL_ERROR "the suite ${condition} wrote no report (status ${status}; within "
            "${suite_patience} s it takes seconds): a program that hangs is its own cases' to "
            "show; output:\n${output}")
    endif()
    read_report(read "${report}")
    set(${prefix}_failed "${read_failed}" PARENT_SCOPE)
    set(${prefix}_cases "${read_cases}" PARENT_SCOPE)
    set(${prefix}_output "${output}" PARENT_SCOPE)
endfunction()

# Runs each of the cases given again as usual, all at once, so that a
# program that hangs in them is waited for once, and sets usual_failed: the
# cases that failed, or wrote no report.
#   rerun_each(<folder> <case>...)
function(rerun_each folder)
    file(REMOVE_RECURSE "${folder}")
    file(MAKE_DIRECTORY "${folder}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env ${unset} ${skips_fail} ${BASH} -c [[
            tests=$1 folder=$2 patience=$3
            shift 3
            i=0
            for case; do
                i=$((i + 1))
                timeout "$patience" "$tests" --gtest_filter="$case" \
                    --gtest_output=xml:"$folder/$i.xml" >"$folder/$i.log" 2>&1 &
            done
            wait]] rerun ${TESTS} ${folder} ${rerun_patience} ${ARGN}
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status
        TIMEOUT ${rerun_backstop})
    # A rerun that did not run would excuse every case.
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "the cases could not be run again as usual (${status}): ${output}")
    endif()
    set(failed "")
    set(index 0)
    foreach(case IN LISTS ARGN)
        math(EXPR index "${index} + 1")
        if(NOT EXISTS "${folder}/${index}.log")
            message(FATAL_ERROR "${case} was not run again as usual")
        elseif(NOT EXISTS "${folder}/${index}.xml")
            list(APPEND failed "${case}")
            continue()
        endif()
        read_report(one "${folder}/${index}.xml")
        list(APPEND failed ${one_failed})
    endforeach()
    set(usual_failed "${failed}" PARENT_SCOPE)
endfunction()

run_suite(under "${TEST_WORK}/without-${WITHOUT}.xml" "${filter}"
    "${launcher}" ${moved})

set(problems "")
set(skipped 0)
set(unable 0)
set(ran 0)
set(harness_failed OFF)
set(harness_says_why OFF)
foreach(case IN LISTS under_cases)
    if(NOT case MATCHES "result=\"skipped\"")
        math(EXPR ran "${ran} + 1")
    endif()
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
# The cases judged ran under the condition, or the check shows nothing.
if(ran EQUAL 0)
    string(APPEND problems "no case ran ${condition}\n")
endif()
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
set(usual_failed "")
if(under_failed)
    rerun_each("${TEST_WORK}/with-${WITHOUT}" ${under_failed})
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

if(DEFINED LISTED AND NOT LISTED IN_LIST usual_failed)
    string(APPEND problems "${LISTED} was to fail both ways, and so be listed\n")
endif()

if(problems)
    check_failed("${problems}the suite's output ${condition}:\n${under_output}")
endif()
check_held("the suite ${condition}, ${ran} cases run, changes nothing it should not")
