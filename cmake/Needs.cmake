# SPDX-License-Identifier: MIT
# What configuring needs and does not find: each is noted where it is found
# missing, as the file a Debian package brings, and all are named at once,
# with those packages (Packages.cmake), once the whole tree has been read.
#
#   format_demo_needs(<file> <what needs it>)

include(${CMAKE_CURRENT_LIST_DIR}/Packages.cmake)

function(format_demo_needs file why)
    format_demo_package(${file} package)
    set_property(GLOBAL APPEND PROPERTY format_demo_needed_for "${why}")
    set_property(GLOBAL APPEND PROPERTY format_demo_needed_packages "${package}")
endfunction()

function(format_demo_name_needs)
    get_property(whys GLOBAL PROPERTY format_demo_needed_for)
    get_property(packages GLOBAL PROPERTY format_demo_needed_packages)
    if(packages)
        list(REMOVE_DUPLICATES packages)
        list(JOIN whys ";\n  " whys)
        list(JOIN packages " " packages)
        message(FATAL_ERROR "format-demo: missing here:\n  ${whys}\n"
            "(Debian: apt-get install ${packages})")
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL format_demo_name_needs)
