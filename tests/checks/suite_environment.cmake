# SPDX-License-Identifier: MIT
# The GoogleTest suite run by a check judges what the check is for, not the
# user's choice of cases or output: GoogleTest reads its flags from GTEST_*
# variables too (GTEST_FILTER, GTEST_ALSO_RUN_DISABLED_TESTS, ...).
#
#   suite_environment(<out>)
# sets <out> to the `cmake -E env` arguments that unset every GTEST_*
# variable this process has.

function(suite_environment out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E environment
        OUTPUT_VARIABLE environment COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "(^|\n)GTEST_[A-Za-z0-9_]*=" names "${environment}")
    set(arguments "")
    foreach(name IN LISTS names)
        string(REGEX REPLACE "^\n?(GTEST_[A-Za-z0-9_]*)=$" "--unset=\\1" name "${name}")
        list(APPEND arguments "${name}")
    endforeach()
    set(${out} ${arguments} PARENT_SCOPE)
endfunction()
