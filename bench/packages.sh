# SPDX-License-Identifier: MIT
# The Debian package that brings a tool, from cmake/packages.txt, which CI
# holds to what dpkg says: sourced by the benchmark's scripts; bash.
# shellcheck shell=bash

# Prints the package for the tool's name or path, /usr/bin/ and its name
# as the table has it, or nothing where the table has no such file.
#   package_for TOOL
package_for() {
    awk -F '\t' -v file="/usr/bin/${1##*/}" '$1 == file { print $2 }' \
        "$(dirname "${BASH_SOURCE[0]}")/../cmake/packages.txt"
}
