# SPDX-License-Identifier: MIT
# CI's script fails with a failing command wherever it stands: in a copy of
# SOURCE, each step that `.ci/run --list` gives is run alone (`--step`) with
# a cmake and a ctest that fail at once, and must fail, in seconds, for
# them. And in CI's scripts no cmake or ctest call has its failure
# swallowed (`|| true`, `|| :`), and every ctest run that runs tests fails
# where it finds none (--no-tests=error, or a preset, whose noTestsAction
# is error).
# Included by a script made for the test, which sets SOURCE, WORK and BASH,
# after doctor.cmake (copy_source_tree).

cmake_minimum_required(VERSION 3.25)

set(failures "")

# The scripts' own text, each continued line joined to the next.
foreach(script .ci/run tests/suite/contention.sh)
    file(READ "${SOURCE}/${script}" text)
    string(REPLACE "\\\n" " " text "${text}")
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    foreach(line IN LISTS lines)
        if(line MATCHES "^ *#")
            continue()
        endif()
        if(line MATCHES "(^|[ (])(cmake|ctest) .*\\|\\| *(true|:)")
            string(APPEND failures "${script}: a failure swallowed: ${line}\n")
        endif()
        if(line MATCHES "(^|[ (])ctest " AND NOT line MATCHES " -N( |$|\\))"
                AND NOT line MATCHES "--no-tests=error|--preset")
            string(APPEND failures "${script}: a ctest run that passes with no tests: ${line}\n")
        endif()
    endforeach()
endforeach()

set(copy "${WORK}/tree")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/bin")
copy_source_tree("${SOURCE}" "${copy}")
foreach(tool cmake ctest)
    file(WRITE "${WORK}/bin/${tool}"
        "#!/bin/sh\necho \"${tool}: fails at once, as check_ci_steps.cmake has it\" >&2\nexit 1\n")
    file(CHMOD "${WORK}/bin/${tool}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()

execute_process(COMMAND ${BASH} .ci/run --list WORKING_DIRECTORY "${copy}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR ".ci/run --list gave ${status}:\n${errors}")
endif()
string(REGEX MATCHALL "(^|\n)[a-z0-9-]+" steps "${listing}")
list(TRANSFORM steps STRIP)
if(NOT steps)
    message(FATAL_ERROR ".ci/run --list lists no step")
endif()
foreach(step IN LISTS steps)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "PATH=${WORK}/bin:$ENV{PATH}" ${BASH} .ci/run --step ${step}
        WORKING_DIRECTORY "${copy}"
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status
        TIMEOUT 60)
    if(status STREQUAL "0")
        string(APPEND failures "${step} passed with cmake and ctest failing\n")
    elseif(NOT output MATCHES "(cmake|ctest): fails at once")
        string(APPEND failures "${step} failed (${status}), but not for the cmake or ctest "
            "that failed:\n${output}\n")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
list(LENGTH steps count)
message(STATUS "each of CI's ${count} steps fails with a failing cmake or ctest")
