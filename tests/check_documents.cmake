# SPDX-License-Identifier: MIT
# Keeps the documents from drifting from the program: the README's console
# example and the man page's example hold exactly the lines in
# expected_output.txt, and the man page and the newest entry of the change
# log carry the project's version and release date.
#   cmake -DEXPECTED=<file> -DREADME=<file> -DMAN_PAGE=<generated page>
#         -DCHANGELOG=<file> -DVERSION=<version> -DRELEASE_DATE=<YYYY-MM-DD>
#         -P check_documents.cmake

cmake_minimum_required(VERSION 3.25)

file(STRINGS "${EXPECTED}" expected)
set(failures "")

# Each example is the run of lines that follows the line `after`, as many as
# the program writes.
function(check_example name lines after)
    list(FIND lines "${after}" start)
    if(start EQUAL -1)
        string(APPEND failures "${name}: no line '${after}' to start the example\n")
        set(failures "${failures}" PARENT_SCOPE)
        return()
    endif()
    list(LENGTH expected count)
    math(EXPR first "${start} + 1")
    list(SUBLIST lines ${first} ${count} shown)
    if(NOT shown STREQUAL expected)
        list(JOIN shown "\n" shown_text)
        list(JOIN expected "\n" expected_text)
        string(APPEND failures
            "${name}: the example shows\n${shown_text}\nbut the program writes\n${expected_text}\n")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

file(STRINGS "${README}" readme)
check_example("${README}" "${readme}" "$ format-demo")

# In roff a line break is a line break; only \- needs undoing in these lines.
file(STRINGS "${MAN_PAGE}" page)
list(TRANSFORM page REPLACE [[\\-]] "-")
check_example("${MAN_PAGE}" "${page}" ".nf")

list(FILTER page INCLUDE REGEX "^\\.TH ")
list(GET page 0 title)
if(NOT title MATCHES " ${RELEASE_DATE} \"format-demo ${VERSION}\"")
    string(APPEND failures
        "${MAN_PAGE}: title '${title}' does not give version ${VERSION} of ${RELEASE_DATE}\n")
endif()

file(STRINGS "${CHANGELOG}" changes REGEX "^## ")
list(GET changes 0 latest)
if(NOT latest STREQUAL "## ${VERSION} - ${RELEASE_DATE}")
    string(APPEND failures "${CHANGELOG}: the newest entry is '${latest}', not "
        "'## ${VERSION} - ${RELEASE_DATE}', the build's version and release date\n")
endif()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
