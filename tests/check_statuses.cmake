# SPDX-License-Identifier: MIT
# The exit statuses the man page gives, held to the program: run with
# standard input at its end, it exits with the status the page gives to
# "The four lines were written"; with standard output on /dev/full, with the
# one it gives to "Standard output could not be written". And the status
# it gives each signal that ends the program, 128 plus the signal's number
# on this machine, against SIGNALS, the numbers this target's headers
# define, which a page's line reads as "STATUS" or "STATUS (STATUS on
# MACHINE, ...)", MACHINE as the README's platform table names it.
# Included by a script made for the test, which sets
#
#   MAN_PAGE   the generated page
#   COMMAND    the emulator, if any, and the program; unset where nothing
#              here runs it
#   PROGRAM    the program, for its ELF machine (read with READELF), and
#   SIGNALS    SIGNAME=number,...; both unset where the target has none

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/elf.cmake)

file(STRINGS "${MAN_PAGE}" page)
list(TRANSFORM page REPLACE [[\\-]] "-")
set(failures "")

# The status in the tagged paragraph `.B STATUS` whose text begins so.
function(status_given_to words out)
    set(status "")
    list(LENGTH page length)
    math(EXPR last "${length} - 2")
    foreach(at RANGE ${last})
        list(GET page ${at} tag)
        math(EXPR next "${at} + 1")
        list(GET page ${next} text)
        if(text MATCHES "^${words}" AND tag MATCHES "^\\.B ([0-9]+)$")
            set(status ${CMAKE_MATCH_1})
        endif()
    endforeach()
    set(${out} "${status}" PARENT_SCOPE)
endfunction()

if(DEFINED COMMAND)
    foreach(run written unwritten)
        if(run STREQUAL "written")
            set(words "The four lines were written")
            set(stdout /dev/null)
        else()
            set(words "Standard output could not be written")
            set(stdout /dev/full)
        endif()
        status_given_to("${words}" given)
        execute_process(COMMAND ${COMMAND} INPUT_FILE /dev/null OUTPUT_FILE ${stdout}
            ERROR_QUIET RESULT_VARIABLE status TIMEOUT 30)
        if(given STREQUAL "")
            string(APPEND failures "${MAN_PAGE}: no status given to '${words}'\n")
        elseif(NOT status STREQUAL given)
            string(APPEND failures "${MAN_PAGE} gives ${given} to '${words}', but the program "
                "run with standard output on ${stdout} gives ${status}\n")
        endif()
    endforeach()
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
    message(FATAL_ERROR "${failures}")
endif()
message(STATUS "the man page's statuses hold")
