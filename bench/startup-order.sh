#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the start-up ordering that lld takes (--symbol-ordering-file): the
# functions and data that runs of PROGRAM use, one symbol a line, in the
# order they are first used, so that what runs together lies together
# (bench/README.md gives what the order saves). The same build on the same
# machine gives the same file byte for byte. The C library's variants of a
# function for one processor or another (__memcpy_avx_unaligned_erms) are
# left out: which one runs depends on the machine, not on the program.
#
#   startup-order.sh PROGRAM OUTPUT     (OUTPUT - for standard output)
set -euo pipefail

program=$1
output=$2
nm=${NM:-nm}
readelf=${READELF:-readelf}
# shellcheck source=bench/packages.sh
source "$(dirname "${BASH_SOURCE[0]}")/packages.sh"
for tool in valgrind "$nm" "$readelf"; do
    if ! command -v "$tool" >/dev/null; then
        package=$(package_for "$tool")
        echo "startup-order.sh: needs $tool${package:+ (Debian: apt-get install $package)}" >&2
        exit 2
    fi
done
# The profile's addresses are the symbols' own only where the program is
# loaded where it was linked, as a static, not position-independent,
# executable is.
header=$(LC_ALL=C "$readelf" --file-header "$program")
if [[ "$header" != *"Type:"*"EXEC"* ]]; then
    echo "startup-order.sh: $program is not a fixed-address executable (ELF type EXEC);" \
        "an ordering is made from a static link, as the bench preset's" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A run that meets the end of input, then one that reads a number, in an
# empty environment, so that the caller's variables change nothing. lackey
# logs the address of every instruction run (I) and every load, store and
# both (L, S, M), in the order they happen.
profile() {
    env -i valgrind --tool=lackey --trace-mem=yes --vex-guest-chase=no --log-file="$work/$1" \
        "$program" >/dev/null 2>"$work/log" || { cat "$work/log" "$work/$1" >&2; exit 2; }
}
profile eof </dev/null
echo 42 | profile number

# The program's functions and objects that have a size, by address, in
# decimal, with one name for each address: the shortest (memcpy, not
# __new_memcpy), then the first by name.
LC_ALL=C "$nm" --radix=d --print-size --defined-only "$program" |
    awk 'NF == 4 && $2 > 0 && $3 ~ /^[TtWwiDdBbRrVvu]$/ { print $1, $2, length($4), $4 }' |
    LC_ALL=C sort -k1,1n -k3,3n -k4,4 | awk '$1 != last { print; last = $1 }' >"$work/symbols"
if [[ ! -s "$work/symbols" ]]; then
    echo "startup-order.sh: $program has no symbols to order (stripped?)" >&2
    exit 2
fi

# Each address is looked up among the symbols' ranges; a symbol is named
# where it is first used.
awk '
    function number(hex,   i, v) {
        v = 0
        for (i = 1; i <= length(hex); i++) v = v * 16 + index("0123456789abcdef", substr(hex, i, 1)) - 1
        return v
    }
    BEGIN { n = 0 }
    FNR == NR { start[n] = $1 + 0; end[n] = $1 + $2; name[n] = $4; n++; next }
    $1 ~ /^[ILSM]$/ {
        at = number(tolower(substr($2, 1, index($2, ",") - 1)))
        low = 0; high = n - 1; f = -1
        while (low <= high) {
            middle = int((low + high) / 2)
            if (start[middle] <= at) { f = middle; low = middle + 1 } else high = middle - 1
        }
        if (f >= 0 && at < end[f] && !(name[f] in seen)) { seen[name[f]]; print name[f] }
    }' "$work/symbols" "$work/eof" "$work/number" >"$work/seen"
# grep's 1 is only that no line is left.
grep -v -E '^__[a-z0-9]+_(sse|ssse3|avx|evex|erms|movbe|unaligned|rtm)' "$work/seen" >"$work/used" ||
    (($? == 1))
if [[ ! -s "$work/used" ]]; then
    echo "startup-order.sh: no symbol of $program was seen in use" >&2
    exit 2
fi
{
    echo "# The functions and data that format-demo uses at start-up, in the order"
    echo "# it first uses them, for lld's --symbol-ordering-file; made by"
    echo "# bench/startup-order.sh from profiles of the program. Make it again after"
    echo "# a change of compiler or libraries: see bench/README.md."
    cat "$work/used"
} >"$work/order"
if [[ "$output" == - ]]; then
    cat "$work/order"
else
    cp "$work/order" "$output"
    echo "startup-order.sh: $(grep -c -v '^#' "$output") symbols written to $output"
fi
