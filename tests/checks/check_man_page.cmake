# SPDX-License-Identifier: MIT
# Renders the man page as man(1) shows it on an 80-column terminal and fails
# on any warning from groff, and on any line wider than 80 columns but the
# example's lines of output, which may take only the page's own indentation.
#   cmake -DMAN=<man> -DPAGE=<file> -DEXPECTED=<file> -P check_man_page.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/checker.cmake)

# What man(1) and groff read from the environment that changes the
# rendering here, cleared. PIPELINE_DEBUG adds man's own lines to standard
# error, which holds the warnings.
set(rendering_environment --unset=MANOPT --unset=MANROFFOPT --unset=MANROFFSEQ
    --unset=MAN_KEEP_FORMATTING --unset=PIPELINE_DEBUG --unset=GROFF_COMMAND_PREFIX
    --unset=GROFF_TMAC_PATH --unset=GROFF_FONT_PATH --unset=GROFF_BIN_PATH
    --unset=GROFF_ENCODING)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${rendering_environment} MANWIDTH=80
        LC_ALL=C.UTF-8 ${MAN} --warnings -l -P cat "${PAGE}"
    OUTPUT_VARIABLE page
    ERROR_VARIABLE warnings
    RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "" OR page STREQUAL "")
    check_failed("man --warnings ${PAGE}: status ${status}\n${warnings}")
endif()

# The page's own indentation, as groff renders it (seven columns before
# groff 1.24, five from it): that of the line under its NAME heading.
string(REPLACE ";" "\\;" page "${page}")
string(REPLACE "\n" ";" lines "${page}")
list(FIND lines "NAME" heading)
set(page_indent "")
if(NOT heading EQUAL -1)
    math(EXPR heading "${heading} + 1")
    list(GET lines ${heading} named)
    string(REGEX MATCH "^ +" page_indent "${named}")
endif()
if(page_indent STREQUAL "")
    check_failed("${PAGE} renders no indented line under a NAME heading")
endif()
string(LENGTH "${page_indent}" indent)
file(STRINGS "${EXPECTED}" expected)

# A line's width in columns, as a UTF-8 terminal shows it: a character a
# column, whatever its bytes (groff 1.23 and later hyphenate with U+2010).
function(columns line out)
    string(HEX "${line}" hex)
    string(REGEX REPLACE "(..)" "\\1;" bytes "${hex}")
    list(FILTER bytes EXCLUDE REGEX "^[89ab]")
    list(LENGTH bytes width)
    math(EXPR width "${width} - 1") # the empty item after the last byte
    set(${out} ${width} PARENT_SCOPE)
endfunction()

set(too_wide "")
foreach(line IN LISTS lines)
    string(LENGTH "${line}" bytes)
    if(bytes GREATER 80)
        columns("${line}" width)
    else()
        set(width ${bytes})
    endif()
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
check_held("${PAGE} renders without a warning, no line wider than 80 columns but the four "
    "lines at the page's indent of ${indent}")
