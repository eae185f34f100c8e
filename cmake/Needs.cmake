# SPDX-License-Identifier: MIT
# What configuring needs and does not find: each is noted where it is found
# missing, and all are named at once, with the Debian packages that bring
# them, once the whole tree has been read.
#
#   format_demo_needs(<package> <what needs it>)

function(format_demo_needs package why)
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
