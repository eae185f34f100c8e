# SPDX-License-Identifier: MIT
# What CI's scripts share: sourced by .ci/run, .ci/provision and
# .ci/debian-13, and by the lint preset's test of skips_fail; bash.
# shellcheck shell=bash

# A copy of the tree, as the tests' controls copy it, in the folder given.
copy_tree() {
    cmake -DSOURCE=. -DCOPY="$1" -P cmake/copy_tree.cmake
}

# Runs a command with its output added to LOG, which is shown if it fails.
#   logged LOG COMMAND...
logged() {
    local log=$1
    shift
    "$@" >>"$log" 2>&1 || { cat "$log"; exit 1; }
}

# CI's machine has all the tests need, so a skip is a failure in every
# build whose tests it runs: each build folder given must have
# FORMAT_DEMO_FAIL_ON_SKIP on, as configuring wrote it.
skips_fail() {
    local build
    for build in "$@"; do
        if ! grep -qx 'FORMAT_DEMO_FAIL_ON_SKIP:BOOL=ON' "$build/CMakeCache.txt"; then
            echo ".ci/run: $build has FORMAT_DEMO_FAIL_ON_SKIP off, so its skips would pass" >&2
            exit 1
        fi
    done
}
