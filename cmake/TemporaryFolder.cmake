# SPDX-License-Identifier: MIT
# A path for a folder of a script's own whose path holds no colon and no
# blank, where a tool that splits paths at them needs one (make, LOCPATH,
# LD_PRELOAD), and none of the characters configuring refuses in a folder's
# path (the top CMakeLists.txt): under TMPDIR, or /tmp where TMPDIR is
# unset or holds one itself. Included by the scripts that need one; the
# caller makes and removes the folder.
#
#   format_demo_temporary_folder(<prefix> <out>)

function(format_demo_temporary_folder prefix out)
    set(temporary "$ENV{TMPDIR}")
    if(temporary STREQUAL "" OR temporary MATCHES "[][: \t\";#]")
        set(temporary /tmp)
    endif()
    string(RANDOM LENGTH 12 name)
    set(${out} "${temporary}/${prefix}-${name}" PARENT_SCOPE)
endfunction()
