#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the start-up ordering that lld takes (--symbol-ordering-file): the
# functions that runs of PROGRAM execute, one symbol a line, sorted, so that
# the same build on the same machine gives the same file byte for byte.
# Which functions are listed is what counts; their order measured no
# different (bench/README.md). The C library's variants of a function for
# one processor or another (__memcpy_avx_unaligned_erms) are left out: which
# one runs depends on the machine, not on the program.
#
#   startup-order.sh PROGRAM OUTPUT     (OUTPUT - for standard output)
set -euo pipefail

program=$1
output=$2
if ! command -v valgrind >/dev/null; then
    echo "startup-order.sh: needs valgrind (Debian: apt-get install valgrind)" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A run that meets the end of input, and one that reads a number, in an
# empty environment, so that the caller's variables change nothing.
profile() {
    env -i valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/$1" "$program" \
        >/dev/null 2>"$work/log" || { cat "$work/log" >&2; exit 2; }
}
profile eof </dev/null
echo 42 | profile number

# callgrind names each function once, where it first appears as fn= or
# cfn=, as "(id) name", with 'N after it for a recursion level; a name it
# cannot resolve is an address.
{
    echo "# The functions that run at start-up, for lld's --symbol-ordering-file;"
    echo "# made by bench/startup-order.sh from a profile of format-demo."
    echo "# Make it again after a change of compiler or libraries: see bench/README.md."
    cat "$work/eof" "$work/number" |
        sed -n -E "s/^c?fn=\([0-9]+\) (.*)$/\1/p" | sed -E "s/'[0-9]+$//" |
        grep -v -E '^(0x[0-9a-f]+|\(below main\))$' |
        grep -v -E '^__[a-z0-9]+_(sse|ssse3|avx|evex|erms|movbe|unaligned|rtm)' |
        LC_ALL=C sort -u
} >"$work/order"
if [[ "$output" == - ]]; then
    cat "$work/order"
else
    cp "$work/order" "$output"
    echo "startup-order.sh: $(grep -c -v '^#' "$output") functions written to $output"
fi
