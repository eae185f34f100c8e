#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up of format-demo against a C program that writes the same bytes,
# linked statically (the floor) and dynamically (as most programs are).
# Prints its figures and the goals beside them; it passes or fails nothing.
#
#   startup.sh PROGRAM STATIC_BASELINE DYNAMIC_BASELINE
#
# ROUNDS and RUNS set how long the timing takes (default 10 rounds of 200
# runs of each program).
set -euo pipefail

programs=("$1" "$2" "$3")
rounds=${ROUNDS:-10}
runs=${RUNS:-200}

for tool in hyperfine valgrind /usr/bin/time taskset; do
    if ! command -v "$tool" >/dev/null; then
        echo "startup.sh: needs $tool (Debian: apt-get install hyperfine valgrind time)" >&2
        exit 2
    fi
done

# A faster program that writes something else would prove nothing.
for baseline in "${programs[@]:1}"; do
    if ! cmp -s <("${programs[0]}" </dev/null) <("$baseline" </dev/null); then
        echo "startup.sh: ${programs[0]} and $baseline write different output" >&2
        exit 2
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall time: hyperfine times one command after the other, so rotate the
# three over many short rounds and take the median of the per-round ratios;
# drift on a busy machine then falls on all alike. All run on one CPU, the
# last this shell may use, so that moves between CPUs add no noise.
cpu=$(taskset -cp $$ | sed 's/.*: *//; s/.*[,-]//')
for ((round = 0; round < rounds; round++)); do
    order=()
    for ((i = 0; i < 3; i++)); do order+=("${programs[(round + i) % 3]}"); done
    taskset -c "$cpu" hyperfine --shell=none --warmup 20 --runs "$runs" --style none \
        --export-csv "$work/round-$round.csv" "${order[@]}" >/dev/null 2>>"$work/hyperfine.log" ||
        { cat "$work/hyperfine.log" >&2; exit 2; }
done
# CSV columns: command,mean,stddev,median,user,system,min,max (seconds).
# Per round: the three means, then the ratios to each baseline.
awk -F, -v p="${programs[0]}" -v s="${programs[1]}" '
    FNR == 1 { next }
    { if ($1 == p) tp[FILENAME] = $2; else if ($1 == s) ts[FILENAME] = $2; else td[FILENAME] = $2 }
    END { for (f in tp) printf "%.9f %.9f %.9f %.6f %.6f\n", tp[f], ts[f], td[f], tp[f] / ts[f], tp[f] / td[f] }' \
    "$work"/round-*.csv >"$work/rounds"
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
static_ratio=$(cut -d' ' -f4 "$work/rounds" | median)
dynamic_ratio=$(cut -d' ' -f5 "$work/rounds" | median)
read -r program_ms static_ms dynamic_ms < <(awk '
    { p += $1; s += $2; d += $3 } END { printf "%.3f %.3f %.3f\n", p / NR * 1000, s / NR * 1000, d / NR * 1000 }' \
    "$work/rounds")

# User-space instructions: callgrind counts them exactly, whatever else the
# machine is doing, the dynamic loader's included. The count grows a little
# with the environment, which glibc scans at start-up, so compare runs made
# from the same shell.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" </dev/null 2>&1 >/dev/null |
        awk '/Collected :/ { print $NF }'
}
# Peak resident memory in KiB, the median of a few runs.
peak_kib() {
    for _ in 1 2 3 4 5 6 7; do
        /usr/bin/time -f %M "$1" </dev/null 2>&1 >/dev/null
    done | median
}
ir=() kib=()
for program in "${programs[@]}"; do
    ir+=("$(instructions "$program")")
    kib+=("$(peak_kib "$program")")
done

awk -v pms="$program_ms" -v sms="$static_ms" -v dms="$dynamic_ms" \
    -v sratio="$static_ratio" -v dratio="$dynamic_ratio" \
    -v pir="${ir[0]}" -v sir="${ir[1]}" -v dir="${ir[2]}" \
    -v pkib="${kib[0]}" -v skib="${kib[1]}" -v dkib="${kib[2]}" \
    -v runs="$((rounds * runs))" -v cpu="$cpu" '
    function verdict(ok) { return ok ? "met" : "NOT met" }
    BEGIN {
        printf "%-22s %13s %13s %13s %9s %9s   %s\n", "", "format-demo", "C static", "C dynamic", "/static", "/dynamic", "goal"
        printf "%-22s %10.3f ms %10.3f ms %10.3f ms %8.3fx %8.3fx   <= 1.20x static: %s\n", "wall time", pms, sms, dms, sratio, dratio, verdict(sratio <= 1.2)
        printf "%-22s %13d %13d %13d %8.2fx %8.2fx   <= 150000: %s\n", "instructions", pir, sir, dir, pir / sir, pir / dir, verdict(pir <= 150000)
        printf "%-22s %9.2f MiB %9.2f MiB %9.2f MiB %8.2fx %8.2fx   <= 2 MiB: %s\n", "peak resident memory", pkib / 1024, skib / 1024, dkib / 1024, pkib / skib, pkib / dkib, verdict(pkib <= 2048)
        printf "(wall time: median ratio over %d rotated runs of each, on CPU %s)\n", runs, cpu
    }'
