# SPDX-License-Identifier: MIT
# Runs the program the way a shell would, standard input at its end, and
# compares what it writes byte for byte. Needs nothing but CMake, so it runs
# wherever the program does: natively, or under a cross target's emulator.
# Included by a script that sets what to run and what to expect:
#
#   COMMAND             the emulator, if any, and the program
#   WORK                a folder of its own for the files it writes
#   EXPECTED            the file of lines that standard output must hold,
#   LINE_BREAK          each ended by LF, or CRLF;
#   IGNORE_STDERR       standard error empty unless ON; the status 0
# or
#   FULL_DEVICE_REPORT  with standard output on /dev/full: standard error
#                       must be this and a line break, the status 1
# and, for either,
#   EXPECTED_STATUS     another status to expect, for a negative control
#   ENVIRONMENT         NAME=VALUE entries to run the program with
#   UNKNOWN_LOCALE      a locale the C library does not have, which the
#                       program is run under by LANG and LC_ALL
#   LOCALE              a locale such as de_DE.UTF-8, made first with
#   LOCALEDEF           this localedef from the C library's sources
#   LOCALE_SOURCES      (this folder of them) into
#                       WORK, and run under, named by LC_ALL and LOCPATH
#                       (in a folder of its own elsewhere where WORK holds a
#                       colon, at which LOCPATH splits); where the sources are
#                       missing, the test is skipped
# and, for either locale,
#   LOCALE_PROBE        the locale probe, preloaded into the program, which
#                       must have run in that locale; or
#   NO_LOCALE_PROBE     why none loads into it here

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TemporaryFolder.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Packages.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/preload.cmake)

file(MAKE_DIRECTORY "${WORK}")

if(DEFINED LOCALE)
    string(REGEX MATCH "^[^.]+" source "${LOCALE}")
    set(sources "${LOCALE_SOURCES}")
    if(NOT EXISTS "${sources}/${source}")
        format_demo_package("${sources}/${source}" package)
        skip_test("no ${sources}/${source} to make ${LOCALE} from "
            "(Debian: apt-get install ${package})")
    endif()
    string(REGEX MATCH "[^.]+$" charmap "${LOCALE}")
    set(locales "${WORK}/locales")
    set(temporary OFF)
    if(locales MATCHES ":")
        set(temporary ON)
        format_demo_temporary_folder(format-demo-locales locales)
    endif()
    file(REMOVE_RECURSE "${locales}")
    file(MAKE_DIRECTORY "${locales}")
    # POSIXLY_CORRECT makes localedef fail on its warnings, made or not.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=POSIXLY_CORRECT
            ${LOCALEDEF} -i ${source} -f ${charmap} "${locales}/${LOCALE}"
        RESULT_VARIABLE made OUTPUT_VARIABLE made_output ERROR_VARIABLE made_output)
    list(PREPEND ENVIRONMENT "LOCPATH=${locales}" "LC_ALL=${LOCALE}")
    # The locale must be one the C library loads, with a decimal comma, or
    # the test shows nothing: asked in the environment the program runs in.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENVIRONMENT} locale decimal_point
        OUTPUT_VARIABLE point ERROR_VARIABLE point_errors OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(unmade OFF)
    if(NOT made EQUAL 0 OR NOT point_errors STREQUAL "")
        set(unmade ON)
    endif()
    if(temporary AND (unmade OR NOT point STREQUAL ","))
        file(REMOVE_RECURSE "${locales}")
    endif()
    if(unmade)
        message(FATAL_ERROR "localedef could not make ${LOCALE} in ${locales}: it gave "
            "${made}: ${made_output}; the C library: ${point_errors}")
    elseif(NOT point STREQUAL ",")
        check_failed("${LOCALE}, made, has the decimal point '${point}', not a comma")
    endif()
endif()
if(DEFINED UNKNOWN_LOCALE)
    # The locale must be one the C library does not have, or the test shows
    # nothing: asked in the environment the program runs in, where no
    # LOCPATH of the user's can supply it.
    list(PREPEND ENVIRONMENT --unset=LOCPATH "LANG=${UNKNOWN_LOCALE}" "LC_ALL=${UNKNOWN_LOCALE}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENVIRONMENT} locale decimal_point
        OUTPUT_QUIET ERROR_VARIABLE unknown_errors)
    if(unknown_errors STREQUAL "")
        check_failed("${UNKNOWN_LOCALE} is a locale the C library has here")
    endif()
endif()
# What reached the program, noted in its own process.
set(seen "${WORK}/locale-seen")
set(links "")
if(DEFINED LOCALE_PROBE)
    file(REMOVE "${seen}")
    format_demo_preloadable("${LOCALE_PROBE}" probe links)
    set(COMMAND ${CMAKE_COMMAND} -E env "LD_PRELOAD=${probe}"
        "FORMAT_DEMO_LOCALE_REPORT=${seen}" ${COMMAND})
endif()
if(DEFINED ENVIRONMENT)
    set(COMMAND ${CMAKE_COMMAND} -E env ${ENVIRONMENT} ${COMMAND})
endif()

if(DEFINED FULL_DEVICE_REPORT)
    set(stdout /dev/full)
    set(expected_stderr "${FULL_DEVICE_REPORT}\n")
    set(expected_status 1)
else()
    set(stdout "${WORK}/stdout")
    file(READ "${EXPECTED}" expected_stdout)
    if(LINE_BREAK STREQUAL "CRLF")
        string(REPLACE "\n" "\r\n" expected_stdout "${expected_stdout}")
    endif()
    file(WRITE "${WORK}/expected" "${expected_stdout}")
    set(expected_stderr "")
    set(expected_status 0)
endif()
if(DEFINED EXPECTED_STATUS)
    set(expected_status ${EXPECTED_STATUS})
endif()

# With its input at its end the program ends at once; the bound, kept well
# below the test's own, is for an emulator's start and a program that hangs.
set(patience 30)
execute_process(COMMAND ${COMMAND}
    INPUT_FILE /dev/null
    OUTPUT_FILE "${stdout}"
    ERROR_VARIABLE stderr
    RESULT_VARIABLE status
    TIMEOUT ${patience})
if(temporary)
    file(REMOVE_RECURSE "${locales}")
endif()
if(links)
    file(REMOVE_RECURSE "${links}")
endif()

set(failures "")
if(status MATCHES "timeout")
    string(APPEND failures "still running after ${patience} s with standard input at its end\n")
elseif(NOT status STREQUAL expected_status)
    string(APPEND failures "status: ${status}, expected ${expected_status}\n")
endif()
if(NOT IGNORE_STDERR AND NOT stderr STREQUAL expected_stderr)
    string(APPEND failures "standard error:\n[${stderr}]\nexpected:\n[${expected_stderr}]\n")
endif()
if(NOT DEFINED FULL_DEVICE_REPORT)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/stdout" "${WORK}/expected"
        RESULT_VARIABLE differs)
    if(differs)
        file(READ "${WORK}/stdout" got)
        file(READ "${WORK}/stdout" got_hex HEX)
        file(READ "${WORK}/expected" want_hex HEX)
        string(APPEND failures "standard output:\n[${got}]\n"
            "in hex:\n${got_hex}\nexpected, in hex:\n${want_hex}\n")
    endif()
endif()

if(DEFINED LOCALE_PROBE)
    if(NOT EXISTS "${seen}")
        message(FATAL_ERROR "${LOCALE_PROBE} noted no locale: it did not load into the program")
    endif()
    file(READ "${seen}" point)
    if(DEFINED LOCALE AND NOT point STREQUAL ",")
        string(APPEND failures "the program ran in a locale with the decimal point '${point}', "
            "not ${LOCALE}'s comma\n")
    elseif(DEFINED UNKNOWN_LOCALE AND NOT point STREQUAL "unknown")
        string(APPEND failures "the program ran in a locale the C library has, not "
            "${UNKNOWN_LOCALE}\n")
    endif()
endif()

if(failures)
    list(JOIN COMMAND " " shown)
    check_failed("${shown}:\n${failures}")
endif()
set(unread "")
if(DEFINED NO_LOCALE_PROBE)
    set(unread "; the locale it ran in is not read: ${NO_LOCALE_PROBE}")
endif()
check_held("the bytes and the status of '${COMMAND}' are those expected${unread}")
