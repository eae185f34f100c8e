# SPDX-License-Identifier: MIT
# Reads the tables in expected/, as every check expects them: a row a line,
# its key, a tab, then its fields, a tab between each.
#
#   read_table(<file> <prefix> <keys out>)
# sets <keys out> to the keys, in the file's order, and <prefix>_<key> to
# each row's fields, a list, in the caller's scope.
#   read_reports(<file> <keys out>)
# reads expected/reports.txt so: report_<key> is what the program writes
# on standard error.

function(read_table file prefix keys_out)
    file(STRINGS "${file}" lines)
    set(keys "")
    foreach(line IN LISTS lines)
        # Not REGEX REPLACE "^...": CMake anchors it again after each match.
        string(FIND "${line}" "\t" tab)
        string(SUBSTRING "${line}" 0 ${tab} key)
        math(EXPR after "${tab} + 1")
        string(SUBSTRING "${line}" ${after} -1 fields)
        string(REPLACE "\t" ";" fields "${fields}")
        list(APPEND keys "${key}")
        set(${prefix}_${key} "${fields}" PARENT_SCOPE)
    endforeach()
    set(${keys_out} "${keys}" PARENT_SCOPE)
endfunction()

macro(read_reports file keys_out)
    read_table("${file}" report ${keys_out})
endmacro()
