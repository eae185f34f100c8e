# SPDX-License-Identifier: MIT
# A library's path fit for LD_PRELOAD, which splits its list at colons and
# blanks: one that holds either is linked to from a temporary folder that
# holds neither.
#
#   format_demo_preloadable(<library> <out> <links>)
# sets <out> to the path to preload, and <links> to the folder made for
# it, which the caller removes after the run, or to "" where none was.

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TemporaryFolder.cmake)

function(format_demo_preloadable library out links)
    set(path "${library}")
    set(folder "")
    if(path MATCHES "[: \t]")
        format_demo_temporary_folder(format-demo-preload folder)
        file(MAKE_DIRECTORY "${folder}")
        get_filename_component(name "${library}" NAME)
        file(CREATE_LINK "${library}" "${folder}/${name}" SYMBOLIC)
        set(path "${folder}/${name}")
    endif()
    set(${out} "${path}" PARENT_SCOPE)
    set(${links} "${folder}" PARENT_SCOPE)
endfunction()
