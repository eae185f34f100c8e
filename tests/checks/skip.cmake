# SPDX-License-Identifier: MIT
# The one way a CMake-run test skips: it ends, with a failure status,
# saying why after the skip mark, which every such test's
# SKIP_REGULAR_EXPRESSION matches. A mark reworded, or a skip without it,
# so fails the test, and never passes one that checked nothing; with
# FORMAT_DEMO_FAIL_ON_SKIP the mark itself is a failure.
# Included by tests/CMakeLists.txt, for the mark, and by every test's script.
#
#   skip_test(<why>...)

set(FORMAT_DEMO_SKIP_MARK "format-demo-test-skipped:")

function(skip_test)
    string(JOIN "" why ${ARGN})
    message(FATAL_ERROR "${FORMAT_DEMO_SKIP_MARK} ${why}")
endfunction()
