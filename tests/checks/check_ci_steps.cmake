# SPDX-License-Identifier: MIT
# CI's script fails with a failing command wherever it stands: in a copy of
# SOURCE, each step that `.ci/run --list` gives is run alone (`--step`),
# and so is .ci/newcomer, which .ci/debian-13 runs in its root: once with
# no command failing, where it must pass, and once for each call it makes
# of a command that can fail it (cmake, ctest, ninja, make, cmp, localedef,
# locale, the contention script, the program), with that call failing and
# every other succeeding, where it must fail, in seconds, naming the call.
# The steps find those stand-ins and the shell utilities listed below, and
# no other command. And in CI's scripts no such call has its failure
# swallowed (an `||` that does not exit), no step runs a command in the
# background, and every ctest run that runs tests fails where it finds none
# (--no-tests=error, or a preset, whose noTestsAction is error).
# Included by a script made for the test, which sets SOURCE, WORK and
# BASH, after doctor.cmake (copy_source_tree).

cmake_minimum_required(VERSION 3.25)

set(failures "")

# The commands a step runs that can fail it: tools found through PATH, and
# the tree's own scripts.
set(stand_in_tools cmake ctest ninja make cmp localedef locale)
set(stand_in_files tests/suite/contention.sh)
# And the shell's utilities, which the steps find beside the stand-ins and
# nothing else: a step that calls any other command fails with no call
# failing.
set(shell_utilities bash sh env sed grep find mktemp rm mkdir cat head tail wc chmod cp
    dirname basename touch sort tr cut date id)
list(JOIN stand_in_tools "|" commands)
foreach(file IN LISTS stand_in_files)
    string(REPLACE "." "[.]" file "${file}")
    string(APPEND commands "|${file}")
endforeach()

# The scripts' own text, each continued line joined to the next.
foreach(script .ci/run .ci/functions.sh .ci/debian-13 .ci/newcomer .ci/provision
        tests/suite/contention.sh)
    file(READ "${SOURCE}/${script}" text)
    string(REPLACE "\\\n" " " text "${text}")
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    foreach(line IN LISTS lines)
        if(line MATCHES "^ *#")
            continue()
        endif()
        if(line MATCHES "(^|[ (])(${commands}) .*\\|\\|"
                AND NOT line MATCHES "\\|\\| *{[^}]*exit [1-9]")
            string(APPEND failures "${script}: a failure swallowed: ${line}\n")
        endif()
        # A step's command in the background, whose failure nothing waits
        # for (the contention run waits for its own).
        if(line MATCHES "[^&>]&( |$)" AND NOT script MATCHES "contention")
            string(APPEND failures "${script}: a command in the background: ${line}\n")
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
# Each of those commands has a stand-in: call FAIL_AT
# fails, saying so, and every other succeeds as its command would for the
# step to go on: a configure leaves the cache that CI's skips_fail reads, in
# the folder it names with -B or the preset's, and locale gives the decimal
# comma asked of it. Each call is logged as <command> <arguments>. The
# tools are found through PATH; the tree's own scripts and the program the
# newcomer runs stand in the copy, in their places. CMake's copy of the
# tree (cmake -P cmake/copy_tree.cmake) runs as it is, uncounted.
set(program_stand_in build/release/format-demo)
function(write_stand_in path name)
    file(WRITE "${path}" "#!/bin/sh
if [ \"${name}\" = cmake ]; then
    for argument; do
        case $argument in
        *cmake/copy_tree.cmake) exec \"${CMAKE_COMMAND}\" \"$@\" ;;
        esac
    done
fi
calls=\"${WORK}/calls\"
echo \"${name} $*\" >>\"$calls\"
n=$(wc -l <\"$calls\")
if [ \"$n\" -eq \"$FAIL_AT\" ]; then
    echo \"${name}: call $n fails, as check_ci_steps.cmake has it\" >&2
    exit 1
fi
build=
while [ $# -gt 0 ]; do
    case $1 in
    -B) build=$2; shift ;;
    --preset) [ -n \"$build\" ] || build=build/$2; shift ;;
    decimal_point) echo , ;;
    esac
    shift
done
if [ \"${name}\" = cmake ] && [ -n \"$build\" ]; then
    mkdir -p \"$build\" && echo FORMAT_DEMO_FAIL_ON_SKIP:BOOL=ON >\"$build/CMakeCache.txt\"
fi
exit 0
")
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
foreach(tool IN LISTS stand_in_tools)
    write_stand_in("${bin}/${tool}" ${tool})
endforeach()
set(utilities "${bin}/utilities")
file(MAKE_DIRECTORY "${utilities}")
foreach(utility IN LISTS shell_utilities)
    find_program(found_${utility} ${utility} NO_CACHE REQUIRED)
    file(CREATE_LINK "${found_${utility}}" "${utilities}/${utility}" SYMBOLIC)
endforeach()
set(path "PATH=${bin}:${utilities}")
foreach(file IN LISTS stand_in_files)
    write_stand_in("${copy}/${file}" ${file})
endforeach()

# The stand-ins are what the steps find, or this would run CI itself.
execute_process(COMMAND ${CMAKE_COMMAND} -E env "${path}" ${BASH} -c "command -v cmake"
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
# Each step, run with no call failing, passes; and with each call failing
# in turn, fails, naming it. The newcomer's script, which .ci/debian-13 runs
# in its root, is run so too.
set(calls 0)
set(runs ${steps} newcomer)
foreach(step IN LISTS runs)
    set(command ${BASH} .ci/run --step ${step})
    if(step STREQUAL "newcomer")
        set(command ${BASH} .ci/newcomer)
    endif()
    # Call 1, 2, ... fails, until the step makes fewer calls than that.
    foreach(fail_at RANGE 0 400)
        file(REMOVE "${WORK}/calls")
        file(REMOVE_RECURSE "${copy}/build")
        if(step STREQUAL "newcomer")
            file(MAKE_DIRECTORY "${copy}/build/release")
            write_stand_in("${copy}/${program_stand_in}" ${program_stand_in})
        endif()
        execute_process(
            # The copy is no provisioned run's, whatever the run this check is in.
            COMMAND ${CMAKE_COMMAND} -E env "${path}" FAIL_AT=${fail_at}
                --unset=FORMAT_DEMO_PROVISIONED ${command}
            WORKING_DIRECTORY "${copy}"
            OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status
            TIMEOUT 60)
        set(made "")
        if(EXISTS "${WORK}/calls")
            file(STRINGS "${WORK}/calls" made)
        endif()
        list(LENGTH made count)
        if(fail_at EQUAL 0)
            if(NOT status STREQUAL "0")
                string(APPEND failures "${step} failed (${status}) with no call failing, after "
                    "${count} calls:\n${output}\n")
            endif()
            continue()
        endif()
        if(count LESS fail_at)
            break()
        endif()
        math(EXPR calls "${calls} + 1")
        math(EXPR index "${fail_at} - 1")
        list(GET made ${index} call)
        if(status STREQUAL "0")
            string(APPEND failures "${step} passed with its call ${fail_at} failing: ${call}\n")
        elseif(NOT output MATCHES "([a-z/._-]+): call ${fail_at} fails")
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
list(JOIN stand_in_tools ", " tools)
check_held("each of CI's ${count} steps and the newcomer's script passes with no call failing, "
    "and fails with any one of its ${calls} calls of ${tools}, "
    "${stand_in_files} and the program failing")
