# SPDX-License-Identifier: MIT
# The program's exit statuses, against STATUSES (expected/statuses.txt: a
# run's key, its status, and what the man page says of it, which the
# documents test holds the page to): each run ends with the status its row
# gives, writing what it must on standard error, which shows that it met
# what it was to meet. The runs: `written`, standard input at its end;
# `no-space`, standard output on /dev/full; `exhausted`, every allocation
# failed, where the allocation fixture loads into the program.
# Included by a script made for the test, which sets
#
#   STATUSES   expected/statuses.txt
#   REPORTS    expected/reports.txt
#   COMMAND    the emulator, if any, and the program
#   FAILING_MALLOC  the allocation fixture, where it loads into the
#              program; else NO_MEMORY_RUN, why not

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/tables.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/preload.cmake)

read_table("${STATUSES}" status runs)
read_reports("${REPORTS}" report_keys)
set(failures "")
set(ran "")

# Standard input is at its end, or the file INPUT names.
#   run(<key> <stdout> <standard error> [INPUT <file>] [ENV <variable=value>...]
#       [ARGS <argument>...])
function(run key stdout report)
    cmake_parse_arguments(PARSE_ARGV 3 run "" "INPUT" "ENV;ARGS")
    if(NOT DEFINED run_INPUT)
        set(run_INPUT /dev/null)
    endif()
    list(GET status_${key} 0 expected)
    list(GET status_${key} 1 words)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${run_ENV} ${COMMAND} ${run_ARGS}
        INPUT_FILE ${run_INPUT} OUTPUT_FILE ${stdout} ERROR_VARIABLE errors
        RESULT_VARIABLE status TIMEOUT 30)
    # A program that hangs is waited for once, not once a run.
    if(status MATCHES "timeout")
        check_failed("${COMMAND}, where ${words}, was still running after 30 s")
    elseif(NOT errors STREQUAL report)
        string(APPEND failures "${COMMAND}, where ${words}, wrote '${errors}' on standard "
            "error, not '${report}'\n")
    elseif(NOT status STREQUAL expected)
        string(APPEND failures "${COMMAND}, where ${words}, gave status ${status}, not "
            "${expected} as ${STATUSES} has it\n")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
    set(ran ${ran} "${key} ${status}" PARENT_SCOPE)
endfunction()

foreach(key IN LISTS runs)
    if(key STREQUAL "written")
        run(written /dev/null "")
    elseif(key STREQUAL "no-space")
        run(no-space /dev/full "${report_no-space}\n")
    elseif(key STREQUAL "exhausted")
        if(NOT DEFINED FAILING_MALLOC)
            message(STATUS "memory is not exhausted here: ${NO_MEMORY_RUN}")
            continue()
        endif()
        format_demo_preloadable("${FAILING_MALLOC}" preload links)
        run(exhausted /dev/null "${report_exhausted}\n"
            ENV LD_PRELOAD=${preload} FORMAT_DEMO_FAIL_ALLOCATION=1+)
        if(links)
            file(REMOVE_RECURSE "${links}")
        endif()
    else()
        string(APPEND failures "${STATUSES} lists a run '${key}', which this check cannot make\n")
    endif()
endforeach()

if(failures)
    check_failed("${failures}")
endif()
list(JOIN ran ", " ran)
check_held("each run ends as ${STATUSES} says: ${ran}")
