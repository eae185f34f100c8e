# SPDX-License-Identifier: MIT
# A path for a folder of a script's own whose path holds no colon, where a
# tool that splits paths at colons needs one (make, LOCPATH): under TMPDIR,
# or /tmp where TMPDIR is unset or holds a colon itself. Included by the
# scripts that need one; the caller makes and removes the folder.
#
#   format_demo_temporary_folder(<prefix> <out>)

function(format_demo_temporary_folder prefix out)
    set(temporary "$ENV{TMPDIR}")
    if(temporary STREQUAL "" OR temporary MATCHES ":")
        set(temporary /tmp)
    endif()
    string(RANDOM LENGTH 12 name)
    set(${out} "${temporary}/${prefix}-${name}" PARENT_SCOPE)
endfunction()
