# SPDX-License-Identifier: MIT
# Sourced by .ci/run, and by the lint preset's test of it; bash.
# shellcheck shell=bash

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
