# SPDX-License-Identifier: MIT
# The names tests/CMakeLists.txt gives tests, from its text: in
# add_test(NAME ...) and in the functions there that add one, their first
# argument, where a line begins with the call. Included by the checks that
# hold the registered tests and CONTRIBUTING's map to them.
#
#   test_names_in(<file> <out>)

function(test_names_in file out)
    file(READ "${file}" sources)
    set(adders "add_test\\(NAME|add_(script|output|without|unguarded)_test\\(|add_(output_|negative_)?control\\(")
    string(REGEX MATCHALL "\n *(${adders})[ \n]*[a-z][a-z0-9-]*[ \n)]" named "${sources}")
    list(TRANSFORM named REPLACE "^\n *[a-z_]+\\((NAME)?[ \n]*([a-z][a-z0-9-]*).*$" "\\2")
    set(${out} ${named} PARENT_SCOPE)
endfunction()
