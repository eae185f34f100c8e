#!/usr/bin/env bash
# Start-up of format-demo against a C program that writes the same bytes.
# Prints its figures and the goals beside them; it passes or fails nothing.
#
#   startup.sh PROGRAM BASELINE
#
# ROUNDS and RUNS set how long the timing takes (default 10 rounds of 200
# runs of each program).
set -euo pipefail

program=$1
baseline=$2
rounds=${ROUNDS:-10}
runs=${RUNS:-200}

for tool in hyperfine valgrind /usr/bin/time taskset; do
    if ! command -v "$tool" >/dev/null; then
        echo "startup.sh: needs $tool (Debian: apt-get install hyperfine valgrind time)" >&2
        exit 2
    fi
done

# A faster program that writes something else would prove nothing.
if ! cmp -s <("$program" </dev/null) <("$baseline" </dev/null); then
    echo "startup.sh: $program and $baseline write different output" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall time: hyperfine times one command after the other, so alternate the
# two over many short rounds and take the median of the per-round ratios;
# drift on a busy machine then falls on both alike. Both run on one CPU, the
# last this shell may use, so that moves between CPUs add no noise.
cpu=$(taskset -cp $$ | sed 's/.*: *//; s/.*[,-]//')
for ((round = 1; round <= rounds; round++)); do
    if ((round % 2)); then order=("$program" "$baseline"); else order=("$baseline" "$program"); fi
    taskset -c "$cpu" hyperfine --shell=none --warmup 20 --runs "$runs" --style none \
        --export-csv "$work/round-$round.csv" "${order[@]}" >/dev/null 2>>"$work/hyperfine.log" ||
        { cat "$work/hyperfine.log" >&2; exit 2; }
done
# CSV columns: command,mean,stddev,median,user,system,min,max (seconds).
awk -F, -v program="$program" '
    FNR == 1 { next }
    { if ($1 == program) p[FILENAME] = $2; else b[FILENAME] = $2 }
    END { for (f in p) printf "%.6f %.9f %.9f\n", p[f] / b[f], p[f], b[f] }' \
    "$work"/round-*.csv | sort -n >"$work/ratios"
read -r ratio program_ms baseline_ms < <(awk '
    { r[NR] = $1; p += $2; b += $3 }
    END {
        median = (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
        printf "%.6f %.3f %.3f\n", median, p / NR * 1000, b / NR * 1000
    }' "$work/ratios")

# User-space instructions: callgrind counts them exactly, whatever else the
# machine is doing, the dynamic loader's included. The count grows a little
# with the environment, which glibc scans at start-up, so compare runs made
# from the same shell.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" </dev/null 2>&1 >/dev/null |
        awk '/Collected :/ { print $NF }'
}
program_ir=$(instructions "$program")
baseline_ir=$(instructions "$baseline")

# Peak resident memory in KiB, the median of a few runs.
peak_kib() {
    for _ in 1 2 3 4 5 6 7; do
        /usr/bin/time -f %M "$1" </dev/null 2>&1 >/dev/null
    done | sort -n | sed -n 4p
}
program_kib=$(peak_kib "$program")
baseline_kib=$(peak_kib "$baseline")

awk -v pms="$program_ms" -v bms="$baseline_ms" -v ratio="$ratio" \
    -v pir="$program_ir" -v bir="$baseline_ir" -v pkib="$program_kib" -v bkib="$baseline_kib" \
    -v runs="$((rounds * runs))" -v cpu="$cpu" '
    function verdict(ok) { return ok ? "met" : "NOT met" }
    BEGIN {
        printf "%-24s %14s %14s %8s   %s\n", "", "format-demo", "C baseline", "ratio", "goal"
        printf "%-24s %11.3f ms %11.3f ms %7.3fx   <= 0.80x: %s\n", "wall time", pms, bms, ratio, verdict(ratio <= 0.8)
        printf "%-24s %14d %14d %7.2fx   <= 150000: %s\n", "instructions", pir, bir, pir / bir, verdict(pir <= 150000)
        printf "%-24s %10.2f MiB %10.2f MiB %7.2fx   <= 2 MiB: %s\n", "peak resident memory", pkib / 1024, bkib / 1024, pkib / bkib, verdict(pkib <= 2048)
        printf "(wall time: median ratio over %d interleaved runs of each, on CPU %s)\n", runs, cpu
    }'
