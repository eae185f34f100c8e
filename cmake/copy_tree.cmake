# SPDX-License-Identifier: MIT
# A copy of the source tree, made anew: all of it but its build folders
# (`build`, any other that holds a CMakeCache.txt, and the one the copy is
# made in). The one way the tree is copied: by CI's scripts, run as
#   cmake -DSOURCE=<tree> -DCOPY=<folder> -P copy_tree.cmake
# and by the tests' negative controls, which include it for
#   copy_source_tree(<tree> <folder>)

function(copy_source_tree source copy)
    file(REMOVE_RECURSE "${copy}")
    file(MAKE_DIRECTORY "${copy}")
    file(GLOB parts LIST_DIRECTORIES true RELATIVE "${source}" "${source}/*" "${source}/.*")
    list(REMOVE_ITEM parts build)
    foreach(part IN LISTS parts)
        string(FIND "${copy}/" "${source}/${part}/" within)
        if(NOT within EQUAL 0 AND NOT EXISTS "${source}/${part}/CMakeCache.txt")
            file(COPY "${source}/${part}" DESTINATION "${copy}")
        endif()
    endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT DEFINED SOURCE OR NOT DEFINED COPY)
        message(FATAL_ERROR "usage: cmake -DSOURCE=<tree> -DCOPY=<folder> -P copy_tree.cmake")
    endif()
    get_filename_component(source "${SOURCE}" ABSOLUTE)
    get_filename_component(copy "${COPY}" ABSOLUTE)
    copy_source_tree("${source}" "${copy}")
endif()
