# SPDX-License-Identifier: MIT
# What the program writes on standard error, as every test expects it:
# expected/reports.txt, a report a line after its key and a tab.
#
#   read_reports(<file> <keys out>)
# sets <keys out> to the keys, in the file's order, and report_<key> to each
# report, in the caller's scope.

function(read_reports file keys_out)
    file(STRINGS "${file}" lines)
    set(keys "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "\t.*" "" key "${line}")
        string(REGEX REPLACE "^[^\t]*\t" "" report "${line}")
        list(APPEND keys "${key}")
        set(report_${key} "${report}" PARENT_SCOPE)
    endforeach()
    set(${keys_out} "${keys}" PARENT_SCOPE)
endfunction()
