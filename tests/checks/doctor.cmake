# SPDX-License-Identifier: MIT
# For a negative control: a checker's input made into one it must reject.
# Included by the control's script, before the checker; CONTROL_WORK is a
# folder of the control's own.
#
#   doctor(<variable> <find> <replace>)
#       the file that <variable> names, copied with every <find> made
#       <replace>, and <variable> pointed at the copy
#   doctor_tree(<variable> <file> <find> <replace>)
#       the same for <file> in a copy of the source tree that <variable>
#       names
# A <find> that is not there fails the control: the fault was not made.

function(doctored_copy original copy find replace)
    file(READ "${original}" text)
    string(FIND "${text}" "${find}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "negative control: no '${find}' in ${original} to make a fault of")
    endif()
    string(REPLACE "${find}" "${replace}" text "${text}")
    file(WRITE "${copy}" "${text}")
endfunction()

function(doctor variable find replace)
    get_filename_component(name "${${variable}}" NAME)
    file(MAKE_DIRECTORY "${CONTROL_WORK}")
    doctored_copy("${${variable}}" "${CONTROL_WORK}/${name}" "${find}" "${replace}")
    set(${variable} "${CONTROL_WORK}/${name}" PARENT_SCOPE)
endfunction()

# The tree copied as CI's scripts copy it (copy_source_tree), for
# doctor_tree() and for the checks that run the tree's own scripts in a
# copy.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/copy_tree.cmake)

function(doctor_tree variable file find replace)
    set(tree "${CONTROL_WORK}/tree")
    copy_source_tree("${${variable}}" "${tree}")
    doctored_copy("${${variable}}/${file}" "${tree}/${file}" "${find}" "${replace}")
    set(${variable} "${tree}" PARENT_SCOPE)
endfunction()
