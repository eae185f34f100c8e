# SPDX-License-Identifier: MIT
# The Debian package that brings a file the tree asks for, from
# packages.txt beside this file, which CI holds to what dpkg says
# (tests/checks/check_packages.cmake). Included by Needs.cmake and by the
# scripts that name a package in a message.
#
#   format_demo_package(<file> <out>)

function(format_demo_package file out)
    file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/packages.txt" rows REGEX "^/")
    foreach(row IN LISTS rows)
        string(REPLACE "\t" ";" fields "${row}")
        list(GET fields 0 listed)
        if(listed STREQUAL file)
            list(GET fields 1 package)
            set(${out} "${package}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "cmake/packages.txt names no package for ${file}")
endfunction()
