# SPDX-License-Identifier: MIT
# The names the tests' registration files give tests, from their text:
# tests/CMakeLists.txt and each room's tests.cmake. A test is named where a
# line begins with add_test(NAME <name> or with a call of a function that
# adds tests, which this tree names add_..._test or add_..._control, and
# whose first argument is the name: a new such function is read as it
# stands. Included by the checks that hold the registered tests and
# CONTRIBUTING's map to them.
#
#   test_names_in(<tests folder> <out>)

function(test_names_in folder out)
    file(GLOB files "${folder}/CMakeLists.txt" "${folder}/*/tests.cmake")
    set(names "")
    foreach(file IN LISTS files)
        file(READ "${file}" sources)
        string(REGEX MATCHALL "\n *add_(test\\(NAME|[a-z_]*(test|control)\\()[ \n]*[a-z][a-z0-9-]*[ \n)]"
            named "${sources}")
        list(TRANSFORM named REPLACE "^\n *[a-z_]+\\((NAME)?[ \n]*([a-z][a-z0-9-]*).*$" "\\2")
        list(APPEND names ${named})
    endforeach()
    set(${out} ${names} PARENT_SCOPE)
endfunction()
