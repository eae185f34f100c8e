# SPDX-License-Identifier: MIT
# Each package cmake/packages.txt (PACKAGES) names, for the messages that
# tell a user what to install, is the one the package manager says brings
# the file asked for: `dpkg-query -S`, on a machine that has them all, as
# CI's has. Run by CI, not registered: a package's build has neither dpkg
# nor every package.
#   cmake -DPACKAGES=<cmake/packages.txt> -P check_packages.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/checker.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Packages.cmake)

find_program(DPKG_QUERY dpkg-query)
if(NOT DPKG_QUERY)
    message(FATAL_ERROR "no dpkg-query to ask which package brings each file")
endif()
format_demo_packages("${PACKAGES}" files packages)
set(failures "")
foreach(file package IN ZIP_LISTS files packages)
    # dpkg words a diversion's lines in the user's language.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${DPKG_QUERY} -S "${file}"
        OUTPUT_VARIABLE owners ERROR_VARIABLE errors RESULT_VARIABLE status)
    # "package[:architecture][, ...]: file", a line a match; a diversion's
    # lines say otherwise.
    string(REPLACE "\n" ";" lines "${owners}")
    set(brought "")
    set(diverted "")
    foreach(line IN LISTS lines)
        string(FIND "${line}" ": " at REVERSE)
        if(at EQUAL -1)
            continue()
        endif()
        string(SUBSTRING "${line}" 0 ${at} names)
        math(EXPR after "${at} + 2")
        string(SUBSTRING "${line}" ${after} -1 path)
        if(names MATCHES "^diversion ")
            set(diverted ", past a diversion")
            continue()
        elseif(NOT path STREQUAL file)
            continue()
        endif()
        string(REPLACE ", " ";" names "${names}")
        foreach(name IN LISTS names)
            string(REGEX REPLACE ":[a-z0-9]+$" "" name "${name}")
            list(APPEND brought "${name}")
        endforeach()
    endforeach()
    if(NOT status EQUAL 0)
        string(APPEND failures "${PACKAGES}: ${file}, for ${package}, is in no package here: "
            "${errors}")
    elseif(NOT package IN_LIST brought)
        string(APPEND failures "${PACKAGES}: gives ${package} for ${file}, which dpkg says "
            "${brought} brings${diverted}\n")
    endif()
endforeach()
if(failures)
    check_failed("${failures}")
endif()
list(LENGTH files count)
check_held("each of the ${count} packages ${PACKAGES} names brings its file, as dpkg says")
