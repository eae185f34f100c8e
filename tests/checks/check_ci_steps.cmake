# SPDX-License-Identifier: MIT
# CI's script fails with a failing command wherever it stands: in a copy of
# SOURCE, each step that `.ci/run --list` gives is run alone (`--step`)
# once for each cmake or ctest call it makes, with that call failing and
# every other succeeding (a configure leaving the cache CI reads), and must
# fail, in seconds, naming the call. And in CI's scripts no cmake or ctest
# call has its failure swallowed (an `||` that does not exit), and every
# ctest run that runs tests fails where it finds none (--no-tests=error, or
# a preset, whose noTestsAction is error).
# And the steps are those CONTRIBUTING says a full run takes, in its order.
# Included by a script made for the test, which sets SOURCE, WORK, BASH and
# CONTRIBUTING,
# after doctor.cmake (copy_source_tree).

cmake_minimum_required(VERSION 3.25)

set(failures "")

# The scripts' own text, each continued line joined to the next.
foreach(script .ci/run .ci/functions.sh .ci/debian-13 tests/suite/contention.sh)
    file(READ "${SOURCE}/${script}" text)
    string(REPLACE "\\\n" " " text "${text}")
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    foreach(line IN LISTS lines)
        if(line MATCHES "^ *#")
            continue()
        endif()
        if(line MATCHES "(^|[ (])(cmake|ctest) .*\\|\\|"
                AND NOT line MATCHES "\\|\\| *{[^}]*exit [1-9]")
            string(APPEND failures "${script}: a failure swallowed: ${line}\n")
        endif()
        if(line MATCHES "(^|[ (])ctest " AND NOT line MATCHES " -N( |$|\\))"
                AND NOT line MATCHES "--no-tests=error|--preset")
            string(APPEND failures "${script}: a ctest run that passes with no tests: ${line}\n")
        endif()
    endforeach()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TemporaryFolder.cmake)
set(copy "${WORK}/tree")
file(REMOVE_RECURSE "${WORK}")
# PATH splits at a colon: the stand-ins go where there is none.
set(bin "${WORK}/bin")
if(bin MATCHES ":")
    format_demo_temporary_folder(format-demo-ci-steps bin)
endif()
file(MAKE_DIRECTORY "${bin}")
copy_source_tree("${SOURCE}" "${copy}")
# Call FAIL_AT fails, saying so; every other succeeds, and a configure
# leaves the cache that CI's skips_fail reads, in the folder it names with
# -B or the preset's. Each call is logged as <tool> <arguments>. A script
# (-P), as CI's copy of the tree is, runs as it is, uncounted.
foreach(tool cmake ctest)
    file(WRITE "${bin}/${tool}" "#!/bin/sh
for argument; do
    if [ \"$argument\" = -P ]; then
        exec \"${CMAKE_COMMAND}\" \"$@\"
    fi
done
calls=\"${WORK}/calls\"
echo \"${tool} $*\" >>\"$calls\"
n=$(wc -l <\"$calls\")
if [ \"$n\" -eq \"$FAIL_AT\" ]; then
    echo \"${tool}: call $n fails, as check_ci_steps.cmake has it\" >&2
    exit 1
fi
build=
while [ $# -gt 0 ]; do
    case $1 in
    -B) build=$2; shift ;;
    --preset) [ -n \"$build\" ] || build=build/$2; shift ;;
    esac
    shift
done
if [ ${tool} = cmake ] && [ -n \"$build\" ]; then
    mkdir -p \"$build\" && echo FORMAT_DEMO_FAIL_ON_SKIP:BOOL=ON >\"$build/CMakeCache.txt\"
fi
exit 0
")
    file(CHMOD "${bin}/${tool}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()

# The stand-ins are what the steps find, or this would run CI itself.
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${bin}:$ENV{PATH}" ${BASH} -c "command -v cmake"
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT found STREQUAL "${bin}/cmake")
    message(FATAL_ERROR "the steps would find ${found}, not the stand-in ${bin}/cmake")
endif()

execute_process(COMMAND ${BASH} .ci/run --list WORKING_DIRECTORY "${copy}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    check_failed(".ci/run --list gave ${status}:\n${errors}")
endif()
string(REGEX MATCHALL "(^|\n)[a-z0-9-]+" steps "${listing}")
list(TRANSFORM steps STRIP)
if(NOT steps)
    check_failed(".ci/run --list lists no step")
endif()
# CONTRIBUTING's list of the steps a full run takes is the one --list gives.
file(READ "${CONTRIBUTING}" contributing)
string(REGEX MATCH "A full run takes these steps, in this order:[^.]*[.]" said "${contributing}")
string(REGEX MATCHALL "`[a-z0-9-]+`" said "${said}")
list(TRANSFORM said STRIP)
string(REPLACE "`" "" said "${said}")
if(NOT said STREQUAL steps)
    check_failed("${CONTRIBUTING} says a full run takes the steps '${said}', but "
        ".ci/run --list gives '${steps}'")
endif()
set(calls 0)
foreach(step IN LISTS steps)
    # Call 1, 2, ... fails, until the step makes fewer calls than that.
    foreach(fail_at RANGE 1 400)
        file(REMOVE "${WORK}/calls")
        file(REMOVE_RECURSE "${copy}/build")
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env "PATH=${bin}:$ENV{PATH}" FAIL_AT=${fail_at}
                ${BASH} .ci/run --step ${step}
            WORKING_DIRECTORY "${copy}"
            OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status
            TIMEOUT 60)
        set(made "")
        if(EXISTS "${WORK}/calls")
            file(STRINGS "${WORK}/calls" made)
        endif()
        list(LENGTH made count)
        if(count LESS fail_at)
            break()
        endif()
        math(EXPR calls "${calls} + 1")
        math(EXPR index "${fail_at} - 1")
        list(GET made ${index} call)
        if(status STREQUAL "0")
            string(APPEND failures "${step} passed with its call ${fail_at} failing: ${call}\n")
        elseif(NOT output MATCHES "(cmake|ctest): call ${fail_at} fails")
            string(APPEND failures "${step} failed (${status}), but not for its call ${fail_at} "
                "that failed (${call}):\n${output}\n")
        endif()
    endforeach()
endforeach()

file(REMOVE_RECURSE "${bin}")
if(failures)
    check_failed("${failures}")
endif()
list(LENGTH steps count)
check_held("each of CI's ${count} steps fails with any one of its ${calls} cmake and ctest calls "
    "failing")
