# SPDX-License-Identifier: MIT
# The Debian package that brings a file the tree asks for, from
# packages.txt beside this file, which CI holds to what dpkg says
# (tests/checks/check_packages.cmake). Included by Needs.cmake and by the
# scripts that name a package in a message.
#
#   format_demo_package(<file> <out>)
#   format_demo_packages(<table> <files out> <packages out>)
#       a table's rows, as two lists in its order

set(FORMAT_DEMO_PACKAGES "${CMAKE_CURRENT_LIST_DIR}/packages.txt")

function(format_demo_packages table files_out packages_out)
    file(STRINGS "${table}" rows REGEX "^/")
    set(files "")
    set(packages "")
    foreach(row IN LISTS rows)
        string(REPLACE "\t" ";" fields "${row}")
        list(GET fields 0 file)
        list(GET fields 1 package)
        list(APPEND files "${file}")
        list(APPEND packages "${package}")
    endforeach()
    set(${files_out} "${files}" PARENT_SCOPE)
    set(${packages_out} "${packages}" PARENT_SCOPE)
endfunction()

function(format_demo_package file out)
    format_demo_packages("${FORMAT_DEMO_PACKAGES}" files packages)
    list(FIND files "${file}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "cmake/packages.txt names no package for ${file}")
    endif()
    list(GET packages ${at} package)
    set(${out} "${package}" PARENT_SCOPE)
endfunction()
