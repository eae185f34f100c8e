# SPDX-License-Identifier: MIT
# Sourced by .ci/provision and .ci/run, both bash.
# shellcheck shell=bash

# A copy of the tree, as the tests' controls copy it, in the folder given.
copy_tree() {
    cmake -DSOURCE=. -DCOPY="$1" -P cmake/copy_tree.cmake
}
