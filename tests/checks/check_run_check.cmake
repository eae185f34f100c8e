# SPDX-License-Identifier: MIT
# The runner that gives every check and control its verdict (RUN_CHECK,
# run_check.cmake), held to what it is for outside itself: a table of
# commands, each with the verdict asked for, whether the runner must pass
# it, and what it must say. A check passes only where it said it held with
# status 0, not where it returned early, failed, failed after saying it
# held, skipped or succeeded silently; a control only on its checker's own
# rejection for its reason, not on CMake's error, a skip, words said before
# the rejection, words apart with others between, or another reason; a control of another tool on its own
# words; and no control without words, or with any of the words any
# failure says. CTest judges this check by its status, not the runner.
# Included by a script made for the test, which sets RUN_CHECK.

cmake_minimum_required(VERSION 3.25)

set(failures "")
set(say "${CMAKE_COMMAND}" -E echo)
set(fail "${CMAKE_COMMAND}" -E cat "${CMAKE_CURRENT_LIST_DIR}/no such file")
# A CMake check of its own: its verdict as given, then a status.
file(MAKE_DIRECTORY "${CONTROL_WORK}")
set(script "${CONTROL_WORK}/run-check-case.cmake")
file(WRITE "${script}" "include([==[${CMAKE_CURRENT_LIST_DIR}/checker.cmake]==])\n"
    "if(HOW STREQUAL held)\n  check_held(\"all there\")\n"
    "elseif(HOW STREQUAL rejected)\n  check_failed(\"the row is missing\")\n"
    "elseif(HOW STREQUAL skipped)\n  skip_test(\"no tool here\")\n"
    "elseif(HOW STREQUAL returned)\n  return()\n"
    "elseif(HOW STREQUAL held-then-erred)\n  check_held(\"all there\")\n"
    "  message(FATAL_ERROR \"and then an error\")\n"
    "elseif(HOW STREQUAL said-before)\n  message(STATUS \"the row is missing\")\n"
    "  check_failed(\"another reason\")\n"
    "elseif(HOW STREQUAL spread)\n  check_failed(\"the row\\nof another table is\\nmissing\")\n"
    "else()\n  message(FATAL_ERROR \"the row is missing, said by CMake\")\nendif()\n")
function(check how)
    set(${how} "${CMAKE_COMMAND}" -DHOW=${how} -P "${script}" PARENT_SCOPE)
endfunction()
foreach(how held rejected skipped returned erred held-then-erred said-before spread)
    check(${how})
endforeach()

# run(<case> <verdict> <expect, or -> <passes: ON or OFF> <said> <command>...)
function(run name verdict expect passes said)
    set(expecting "")
    if(NOT expect STREQUAL "-")
        set(expecting "-DEXPECT=${expect}")
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -DVERDICT=${verdict} ${expecting} -P "${RUN_CHECK}" -- ${ARGN}
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    # CMake wraps its messages; and the skip's mark, shown, would mark this
    # test skipped.
    words_pattern("${said}" said)
    string(REPLACE "${FORMAT_DEMO_SKIP_MARK}" "(the skip mark)" output "${output}")
    if(passes AND NOT status STREQUAL "0")
        string(APPEND failures "${name}: the runner failed (${status}), where it must pass:\n"
            "${output}\n")
    elseif(NOT passes AND status STREQUAL "0")
        string(APPEND failures "${name}: the runner passed, where it must fail:\n${output}\n")
    elseif(NOT output MATCHES "${said}")
        string(APPEND failures "${name}: the runner did not say /${said}/:\n${output}\n")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

run("a check that held" held - ON "check: held" ${held})
run("a check that succeeds without saying it held" held - OFF "without saying it held" ${say} ok)
run("a check that returned early" held - OFF "without saying it held" ${returned})
run("a check that failed" held - OFF "failed \\(1\\)" ${rejected})
run("a check that skipped" held - OFF "[(]the skip mark[)] no tool here" ${skipped})
run("a check that said it held, then failed" held - OFF "failed \\(1\\)" ${held-then-erred})
run("a check given words to say" held "all" OFF "no EXPECT" ${held})
run("a control on its check's rejection" rejected "row is missing" ON "failed as it must" ${rejected})
run("a control on its check's rejection for another reason" rejected "column is wrong" OFF
    "without saying" ${rejected})
run("a control whose words come only before its check's rejection" rejected "row is missing"
    OFF "without saying" ${said-before})
run("a control whose words stand apart, with other words between" rejected "row is missing"
    OFF "without saying" ${spread})
run("a control on a check that held" rejected "all there" OFF "passed, status 0" ${held})
run("a control on CMake's own error" rejected "row is missing" OFF "not in its own rejection"
    ${erred})
run("a control on a skip" rejected "no tool here" OFF "not in its own rejection" ${skipped})
run("a control with no words to match" rejected "" OFF "needs the words" ${rejected})
# Each line that any failure says, as a control's words, made a regular
# expression that matches it alone.
foreach(words IN LISTS FORMAT_DEMO_ANY_FAILURE)
    string(STRIP "${words}" words)
    string(REGEX REPLACE "([][+.*()^$?|\\{}])" "\\\\\\1" words "${words}")
    run("a control with words any failure says: ${words}" rejected "${words}" OFF
        "which any failure says" ${rejected})
endforeach()
run("a control of a tool that fails saying them" failed "no such file" ON "failed as it must"
    ${fail})
run("a control of a tool that fails without them" failed "words never said" OFF
    "without saying" ${fail})
run("a control of a tool that succeeds" failed "anything" OFF "passed, status 0" ${say} anything)
run("a verdict not known" passes - OFF "usage:" ${held})

if(failures)
    check_failed("${failures}")
endif()
check_held("the runner passes each check and control only on its own verdict")
