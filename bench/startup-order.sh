#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the start-up ordering that lld takes (--symbol-ordering-file): the
# functions that runs of PROGRAM execute, one symbol a line, in the order
# callgrind's profiles first name them, which keeps those that run early
# together (measured: 1.5 to 3% less wall time than the same list sorted).
#
#   startup-order.sh PROGRAM OUTPUT
set -euo pipefail

program=$1
output=$2
if ! command -v valgrind >/dev/null; then
    echo "startup-order.sh: needs valgrind (Debian: apt-get install valgrind)" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A run that meets the end of input, and one that reads a number, whose
# functions that the first did not run come after.
valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/eof" "$program" \
    </dev/null >/dev/null 2>"$work/log" || { cat "$work/log" >&2; exit 2; }
echo 42 | valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/number" "$program" \
    >/dev/null 2>"$work/log" || { cat "$work/log" >&2; exit 2; }

# callgrind names each function once, where it first appears as fn= or
# cfn=, as "(id) name", with 'N after it for a recursion level; a name it
# cannot resolve is an address.
{
    echo "# The functions that run at start-up, for lld's --symbol-ordering-file;"
    echo "# made by bench/startup-order.sh from a profile of $(basename "$program")."
    echo "# Make it again after a change of compiler or libraries: see bench/README.md."
    cat "$work/eof" "$work/number" |
        sed -n -E "s/^c?fn=\([0-9]+\) (.*)$/\1/p" | sed -E "s/'[0-9]+$//" |
        grep -v -E '^(0x[0-9a-f]+|\(below main\))$' |
        awk '!seen[$0]++'
} >"$output"
echo "startup-order.sh: $(grep -c -v '^#' "$output") functions written to $output"
