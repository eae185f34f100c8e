# SPDX-License-Identifier: MIT
# Renders the man page as man(1) shows it on an 80-column terminal and fails
# on any warning from groff, and on any line wider than 80 columns but the
# example's lines of output, which may take only the page's own indentation.
#   cmake -DMAN=<man> -DPAGE=<file> -DEXPECTED=<file> -P check_man_page.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 LC_ALL=C.UTF-8
        ${MAN} --warnings -l -P cat "${PAGE}"
    OUTPUT_VARIABLE page
    ERROR_VARIABLE warnings
    RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "" OR page STREQUAL "")
    check_failed("man --warnings ${PAGE}: status ${status}\n${warnings}")
endif()

# The indentation of text under a section heading, which the example keeps.
set(page_indent "       ")
string(LENGTH "${page_indent}" indent)
file(STRINGS "${EXPECTED}" expected)
string(REPLACE ";" "\\;" page "${page}")
string(REPLACE "\n" ";" lines "${page}")
set(too_wide "")
foreach(line IN LISTS lines)
    string(LENGTH "${line}" width)
    if(width GREATER 80)
        # Not string(REGEX REPLACE "^..."), which strips the prefix again and again.
        string(SUBSTRING "${line}" 0 ${indent} prefix)
        string(SUBSTRING "${line}" ${indent} -1 unindented)
        if(NOT prefix STREQUAL page_indent OR NOT unindented IN_LIST expected)
            string(APPEND too_wide "${width} columns: [${line}]\n")
        endif()
    endif()
endforeach()
if(too_wide)
    check_failed("${PAGE} at MANWIDTH=80 has lines too wide:\n${too_wide}")
endif()
check_held("${PAGE} renders without a warning, no line wider than 80 columns")
