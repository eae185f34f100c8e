# SPDX-License-Identifier: MIT
# What a CMake-run checker calls to give its word, the one way each: it
# held, it failed, or it could not run here. The runner, run_check.cmake,
# gives the verdict from that word: it passes a check only on its own word
# that it held, with status 0, and a negative control only on its
# checker's own failure, with a failure status. An early return(), a CMake
# error, a tool's failure or a skip reads as neither.
# Included by tests/CMakeLists.txt, for the marks, and by every test's
# script.
#
#   check_held(<what>...)    the last thing a check does where it held
#   check_failed(<why>...)   the check's rejection: ends it, status 1
#   words_pattern(<words> <out>)
#                            the regex of a control's words: each space
#                            matches a run of spaces and line breaks, as
#                            CMake wraps its messages
#   words_judge(<expect> <out>)
#                            whether a control's words name its rejection:
#                            not empty, and matching nothing that any
#                            failure says (a CMake error, the runner's
#                            usage, a mark alone)
#   test_work(<folder> <out>)
#                            a folder of this run's own below <folder>,
#                            made, so that two runs at once of one test
#                            share nothing; the test's script removes it
#                            where the check ends without failing
#   skip_test(<why>...)      cannot run here: ends it with a failure status,
#                            saying why after the skip mark, which every
#                            such test's SKIP_REGULAR_EXPRESSION matches; a
#                            mark reworded, or a skip without it, so fails
#                            the test, and with FORMAT_DEMO_FAIL_ON_SKIP the
#                            mark itself is a failure

set(FORMAT_DEMO_HELD_MARK "format-demo-check-held:")
set(FORMAT_DEMO_FAILED_MARK "format-demo-check-failed:")
set(FORMAT_DEMO_SKIP_MARK "format-demo-test-skipped:")

# Each function below joins its arguments as given: PARSE_ARGV keeps a
# semicolon within one, where ${ARGN} would split the argument there.

function(check_held)
    cmake_parse_arguments(PARSE_ARGV 0 words "" "" "")
    string(JOIN "" what ${words_UNPARSED_ARGUMENTS})
    message(STATUS "${FORMAT_DEMO_HELD_MARK} ${what}")
endfunction()

# A rejection names the program the tests run (PROGRAM_UNDER_TEST, which
# each test's script sets), whichever file the check judged.
function(check_failed)
    cmake_parse_arguments(PARSE_ARGV 0 words "" "" "")
    string(JOIN "" why ${words_UNPARSED_ARGUMENTS})
    if(DEFINED PROGRAM_UNDER_TEST)
        string(APPEND why "\n(the program the tests run: ${PROGRAM_UNDER_TEST})")
    endif()
    message(FATAL_ERROR "${FORMAT_DEMO_FAILED_MARK} ${why}")
endfunction()

function(words_pattern words out)
    string(REPLACE " " "[\n ]+" pattern "${words}")
    set(${out} "${pattern}" PARENT_SCOPE)
endfunction()

# What any failure says, a line each, which no control's words may match.
set(FORMAT_DEMO_ANY_FAILURE "CMake Error at /a/b.cmake:1 (message):"
    "Call Stack (most recent call first):" "check: 'cmake -P a.cmake' failed (1)"
    "usage: cmake -DVERDICT=held" "negative control: no 'a' in /a/b to make a fault of"
    "${FORMAT_DEMO_FAILED_MARK} " "${FORMAT_DEMO_SKIP_MARK} ")

function(words_judge expect out)
    words_pattern("${expect}" pattern)
    string(JOIN "\n" any_failure ${FORMAT_DEMO_ANY_FAILURE})
    if("${expect}" STREQUAL "" OR any_failure MATCHES "${pattern}")
        set(${out} OFF PARENT_SCOPE)
    else()
        set(${out} ON PARENT_SCOPE)
    endif()
endfunction()

function(test_work folder out)
    # One reading of the clock, for the name and the seed alike.
    string(TIMESTAMP now "%s-%f")
    string(REGEX REPLACE "^.*-" "" microseconds "${now}")
    string(RANDOM LENGTH 6 RANDOM_SEED "${microseconds}" letters)
    set(work "${folder}/run-${now}-${letters}")
    file(MAKE_DIRECTORY "${work}")
    set(${out} "${work}" PARENT_SCOPE)
endfunction()

function(skip_test)
    cmake_parse_arguments(PARSE_ARGV 0 words "" "" "")
    string(JOIN "" why ${words_UNPARSED_ARGUMENTS})
    message(FATAL_ERROR "${FORMAT_DEMO_SKIP_MARK} ${why}")
endfunction()
