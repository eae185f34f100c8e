# SPDX-License-Identifier: MIT
# The exit statuses the man page lists, held to the program both ways: each
# run's status is listed, and its paragraph says why the run ended so (run
# with standard input at its end: "The four lines were written"; with
# standard output on /dev/full: "Standard output could not be written";
# with every allocation failed: "memory ran out"), and each status listed is
# one that a run gives. And the status
# it gives each signal that ends the program, 128 plus the signal's number
# on this machine, against SIGNALS, the numbers this target's headers
# define, which a page's line reads as "STATUS" or "STATUS (STATUS on
# MACHINE, ...)", MACHINE as the README's platform table names it.
# Included by a script made for the test, which sets
#
#   MAN_PAGE   the generated page
#   REPORTS    what the program writes on standard error, keyed
#   COMMAND    the emulator, if any, and the program; unset where nothing
#              here runs it
#   FAILING_MALLOC  the allocation fixture, where it loads into the
#              program; else NO_MEMORY_RUN, why not
#   PROGRAM    the program, for its ELF machine (read with READELF), and
#   SIGNALS    SIGNAME=number,...; both unset where the target has none

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/elf.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/reports.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TemporaryFolder.cmake)

file(STRINGS "${MAN_PAGE}" page)
list(TRANSFORM page REPLACE [[\\-]] "-")
set(failures "")

# The exit statuses the page lists: each `.TP` paragraph under EXIT STATUS
# tagged `.B <number>`, with its text up to the next paragraph.
set(listed "")
set(in_section OFF)
list(LENGTH page length)
math(EXPR last "${length} - 2")
foreach(at RANGE ${last})
    list(GET page ${at} line)
    if(line MATCHES "^\\.SH ")
        set(in_section OFF)
        if(line STREQUAL ".SH EXIT STATUS")
            set(in_section ON)
        endif()
    elseif(in_section AND line MATCHES "^\\.B ([0-9]+)$")
        set(status ${CMAKE_MATCH_1})
        math(EXPR previous "${at} - 1")
        list(GET page ${previous} before)
        if(before MATCHES "^\\.TP")
            list(APPEND listed ${status})
            set(text "")
            math(EXPR next "${at} + 1")
            list(SUBLIST page ${next} -1 rest)
            foreach(text_line IN LISTS rest)
                if(text_line MATCHES "^\\.(TP|PP|SH)")
                    break()
                endif()
                string(APPEND text " ${text_line}")
            endforeach()
            set(text_${status} "${text}")
        endif()
    endif()
endforeach()

# The runs, each with what its status's paragraph must say: standard input
# at its end; standard output on /dev/full; and, where the allocation
# fixture loads, every allocation failed. What the run writes on standard
# error shows that it met what it was to meet.
#   run(<words> <stdout> <standard error> [ENV <variable=value>...] [ARGS <argument>...])
set(given "")
function(run words stdout report)
    cmake_parse_arguments(PARSE_ARGV 3 run "" "" "ENV;ARGS")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${run_ENV} ${COMMAND} ${run_ARGS}
        INPUT_FILE /dev/null OUTPUT_FILE ${stdout} ERROR_VARIABLE errors RESULT_VARIABLE status
        TIMEOUT 30)
    list(APPEND given ${status})
    set(given "${given}" PARENT_SCOPE)
    # A program that hangs is waited for once, not once a run.
    if(status MATCHES "timeout")
        check_failed("the program, where ${words}, was still running after 30 s")
    elseif(NOT errors STREQUAL report)
        string(APPEND failures "the program, where ${words}, wrote '${errors}' on standard "
            "error, not '${report}'\n")
    elseif(NOT status IN_LIST listed)
        string(APPEND failures "the program, ${words}, gives ${status}, which ${MAN_PAGE} does "
            "not list\n")
    elseif(NOT text_${status} MATCHES "${words}")
        string(APPEND failures "${MAN_PAGE} gives ${status} to '${text_${status}}', but the "
            "program gives it where ${words}\n")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

if(DEFINED COMMAND)
    run("The four lines were written" /dev/null "")
    read_reports("${REPORTS}" report_keys)
    run("Standard output could not be written" /dev/full "${report_no-space}\n")
    if(DEFINED FAILING_MALLOC)
        # LD_PRELOAD splits its list at colons and blanks: a path that holds
        # one is linked to from a folder that holds none.
        set(preload "${FAILING_MALLOC}")
        set(links "")
        if(preload MATCHES "[: \t]")
            format_demo_temporary_folder(format-demo-preload links)
            file(MAKE_DIRECTORY "${links}")
            file(CREATE_LINK "${FAILING_MALLOC}" "${links}/failing-malloc.so" SYMBOLIC)
            set(preload "${links}/failing-malloc.so")
        endif()
        run("memory ran out" /dev/null "${report_exhausted}\n"
            ENV LD_PRELOAD=${preload} FORMAT_DEMO_FAIL_ALLOCATION=1+)
        if(links)
            file(REMOVE_RECURSE "${links}")
        endif()
    else()
        message(STATUS "memory is not exhausted here: ${NO_MEMORY_RUN}")
    endif()
    foreach(status IN LISTS listed)
        if(NOT status IN_LIST given)
            string(APPEND failures "${MAN_PAGE} lists status ${status}, which no run of the "
                "program here gives\n")
        endif()
    endforeach()
elseif(NOT listed)
    string(APPEND failures "${MAN_PAGE} lists no exit status\n")
endif()

if(DEFINED SIGNALS)
    read_elf("${PROGRAM}")
    string(REPLACE "," ";" signals "${SIGNALS}")
    foreach(entry IN LISTS signals)
        string(REGEX REPLACE "=.*" "" signal "${entry}")
        string(REGEX REPLACE ".*=" "" number "${entry}")
        math(EXPR status "128 + ${number}")
        # The tagged paragraph for the signal, not a mention of it in prose.
        list(FIND page ".B ${signal}" at)
        set(given "")
        while(NOT at EQUAL -1)
            math(EXPR at "${at} + 1")
            list(GET page ${at} given)
            if(given MATCHES "^[0-9]")
                break()
            endif()
            set(given "")
            list(SUBLIST page ${at} -1 rest)
            list(FIND rest ".B ${signal}" next)
            if(next EQUAL -1)
                break()
            endif()
            math(EXPR at "${at} + ${next}")
        endwhile()
        if(given STREQUAL "")
            string(APPEND failures "${MAN_PAGE}: no status given for ${signal}\n")
            continue()
        endif()
        string(REGEX MATCH "^[0-9]+" stated "${given}")
        if(given MATCHES "[(,] ?([0-9]+) on ${elf_machine}[,)]")
            set(stated ${CMAKE_MATCH_1})
        endif()
        if(NOT stated EQUAL status)
            string(APPEND failures "${MAN_PAGE}: ${signal} is ${number} on ${elf_machine}, so a "
                "shell shows ${status}, but the page gives '${given}'\n")
        endif()
    endforeach()
endif()

if(failures)
    check_failed("${failures}")
endif()
check_held("the man page's statuses hold")
