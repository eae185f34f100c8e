# SPDX-License-Identifier: MIT
# Sourced by .ci/provision and .ci/run, both bash.
# shellcheck shell=bash

# A copy of the tree, without its build folders, in the folder given.
copy_tree() {
    mkdir -p "$1"
    tar --exclude=./build -cf - . | tar -xf - -C "$1"
}
