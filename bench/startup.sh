#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up of format-demo against a C program that writes the same bytes,
# linked statically (the floor with a C library) and dynamically (as most
# programs are), against format-demo linked the ordinary way, against a
# static program that only writes through std::cout and reads through
# std::cin (the C++ library's own memory) and, on x86-64, a program with no
# C library at all. Prints its figures and the goals beside them; it passes
# or fails nothing.
#
#   startup.sh PROGRAM STATIC_BASELINE DYNAMIC_BASELINE
#
# From the environment: FORMAT_DEMO_DYNAMIC, format-demo linked the ordinary
# way; FORMAT_DEMO_IOSTREAMS, the iostreams-only program; FORMAT_DEMO_FLOOR, the no-library floor (may be empty);
# FORMAT_DEMO_ORDER, the start-up ordering PROGRAM was linked with (may be
# empty) and NM to read its symbols. ROUNDS and RUNS set how long the
# timing takes (default 10 rounds of 200 runs of each program).
set -euo pipefail

names=("format-demo" "C static" "C dynamic" "format-demo dynamic")
programs=("$1" "$2" "$3" "${FORMAT_DEMO_DYNAMIC:?}")
# The yardsticks from here on write as many bytes as format-demo, not the
# same ones.
same_bytes=${#programs[@]}
iostreams=$same_bytes
names+=("C++ iostreams only")
programs+=("${FORMAT_DEMO_IOSTREAMS:?}")
if [[ -n "${FORMAT_DEMO_FLOOR:-}" ]]; then
    names+=("no-library floor")
    programs+=("$FORMAT_DEMO_FLOOR")
fi
count=${#programs[@]}
rounds=${ROUNDS:-10}
runs=${RUNS:-200}

for tool in hyperfine valgrind /usr/bin/time taskset; do
    if ! command -v "$tool" >/dev/null; then
        echo "startup.sh: needs $tool (Debian: apt-get install hyperfine valgrind time)" >&2
        exit 2
    fi
done

# A faster program that writes something else would prove nothing.
for ((i = 1; i < count; i++)); do
    if ((i >= same_bytes)); then
        if [[ "$("${programs[i]}" </dev/null | wc -c)" != "$("${programs[0]}" </dev/null | wc -c)" ]]; then
            echo "startup.sh: ${programs[i]} writes a length other than format-demo's" >&2
            exit 2
        fi
    elif ! cmp -s <("${programs[0]}" </dev/null) <("${programs[i]}" </dev/null); then
        echo "startup.sh: ${programs[0]} and ${programs[i]} write different output" >&2
        exit 2
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each program timed from a copy made here the same way: how a file came
# into the page cache (written by a linker, copied, read back after being
# evicted) moves its start-up time and its memory, so all come in alike.
mkdir "$work/programs"
for ((i = 0; i < count; i++)); do
    copy="$work/programs/$i-$(basename "${programs[i]}")"
    cp "${programs[i]}" "$copy"
    programs[i]=$copy
done
floor_copy=""
if [[ -n "${FORMAT_DEMO_FLOOR:-}" ]]; then
    floor_copy=${programs[count - 1]}
fi
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Wall time: hyperfine times one command after the other, so rotate the
# programs over many short rounds and take, per program, the median of its
# per-round medians and of its per-round ratios to the static C program:
# drift on a busy machine then falls on all alike. All run on one CPU, the
# last this shell may use, so that moves between CPUs add no noise.
cpu=$(taskset -cp $$ | sed 's/.*: *//; s/.*[,-]//')
for ((round = 0; round < rounds; round++)); do
    order=()
    for ((i = 0; i < count; i++)); do order+=("${programs[(round + i) % count]}"); done
    taskset -c "$cpu" hyperfine --shell=none --warmup 20 --runs "$runs" --style none \
        --export-csv "$work/round-$round.csv" "${order[@]}" >/dev/null 2>>"$work/hyperfine.log" ||
        { cat "$work/hyperfine.log" >&2; exit 2; }
done
# CSV columns: command,mean,stddev,median,user,system,min,max (seconds).
wall_ms=() static_ratio=() dynamic_ratio=() floor_ratio=()
for ((i = 0; i < count; i++)); do
    for csv in "$work"/round-*.csv; do
        awk -F, -v p="${programs[i]}" -v s="${programs[1]}" -v d="${programs[2]}" \
            -v f="$floor_copy" '
            FNR == 1 { next }
            { t[$1] = $4 }
            END { printf "%.9f %.6f %.6f %.6f\n", t[p] * 1000, t[p] / t[s], t[p] / t[d], (f != "" ? t[p] / t[f] : 0) }' "$csv"
    done >"$work/rounds-$i"
    wall_ms+=("$(cut -d' ' -f1 "$work/rounds-$i" | median)")
    static_ratio+=("$(cut -d' ' -f2 "$work/rounds-$i" | median)")
    dynamic_ratio+=("$(cut -d' ' -f3 "$work/rounds-$i" | median)")
    floor_ratio+=("$(cut -d' ' -f4 "$work/rounds-$i" | median)")
done

# User-space instructions: callgrind counts them exactly, whatever else the
# machine is doing, the dynamic loader's included. glibc reads every
# environment variable at start-up, so the count grows with the environment:
# counted in an empty one (env -i), which leaves the caller's out, and in the
# caller's, beside it.
#   instructions PROGRAM [COMMAND TO RUN valgrind UNDER...]
instructions() {
    local program=$1
    shift
    "$@" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" </dev/null 2>&1 >/dev/null |
        awk '/Collected :/ { print $NF }'
}
# Memory in KiB while the program waits in its read with standard input
# held open, the median of five runs for each figure: VmHWM, the peak
# resident set as the kernel keeps it, and the anonymous memory the run
# has written (smaps_rollup), split by where it lies: the heap, zero-filled
# mappings (.bss and mmap), written pages of the file's own data (.data,
# relocations) and the stack.
#   waiting_memory PROGRAM
# prints "VmHWM anonymous heap zero-filled written-data stack".
waiting_memory() {
    for _ in 1 2 3 4 5; do
        coproc watched { exec "$1" 2>/dev/null; }
        # shellcheck disable=SC2154 # coproc sets watched_PID
        local pid=$watched_PID
        # Its output comes before its read; then wait, boundedly, until it
        # sleeps in read(0, ...).
        head -c "$(wc -c <"$work/output")" <&"${watched[0]}" >/dev/null
        local seen="" tries
        for ((tries = 0; tries < 10000; tries++)); do
            seen=$(cut -d' ' -f1,2 "/proc/$pid/syscall" 2>/dev/null) || true
            [[ "$seen" == "0 0x0" ]] && break
        done
        if [[ "$seen" != "0 0x0" ]]; then
            echo "startup.sh: $1 was not seen waiting in its read" >&2
            exit 2
        fi
        {
            awk '/^VmHWM:/ { printf "%d ", $2 }' "/proc/$pid/status"
            awk '/^Anonymous:/ { printf "%d ", $2 }' "/proc/$pid/smaps_rollup"
            awk '
                $1 ~ /^[0-9a-f]+-[0-9a-f]+$/ { where = (NF < 6) ? "zero" : ($6 == "[heap]") ? "heap" : ($6 == "[stack]") ? "stack" : ($6 ~ /^\[/) ? "other" : "data"; next }
                $1 == "Anonymous:" { kib[where] += $2 }
                END { printf "%d %d %d %d\n", kib["heap"], kib["zero"], kib["data"], kib["stack"] }' "/proc/$pid/smaps"
        } >>"$work/memory"
        echo 1 >&"${watched[1]}"
        wait "$pid"
    done
    local column figures=()
    for column in 1 2 3 4 5 6; do
        figures+=("$(cut -d' ' -f"$column" "$work/memory" | median)")
    done
    rm "$work/memory"
    echo "${figures[*]}"
}
# GNU time's figure for the same, which it cannot read below about 0.44 MiB
# here.
time_kib() {
    for _ in 1 2 3 4 5 6 7; do
        /usr/bin/time -f %M "$1" </dev/null 2>&1 >/dev/null
    done | median
}
"${programs[0]}" </dev/null >"$work/output"
ir=() ir_here=() hwm=() anonymous=() attributed=() rss=()
for program in "${programs[@]}"; do
    ir+=("$(instructions "$program" env -i)")
    ir_here+=("$(instructions "$program")")
    read -r peak anon heap zero data stack <<<"$(waiting_memory "$program")"
    hwm+=("$peak")
    anonymous+=("$anon")
    attributed+=("$heap/$zero/$data/$stack")
    rss+=("$(time_kib "$program")")
done

printf '%-20s %10s %10s %10s %10s %13s %13s %11s %11s %14s %11s\n' "" "wall" "/C static" \
    "/C dynamic" "/floor" "instr. env -i" "instr. here" "anonymous" "VmHWM" "h/z/d/s KiB" "GNU time"
for ((i = 0; i < count; i++)); do
    floor_shown="-"
    if [[ -n "${FORMAT_DEMO_FLOOR:-}" ]]; then floor_shown=$(printf '%.3fx' "${floor_ratio[i]}"); fi
    printf '%-20s %7.3f ms %9.3fx %9.3fx %10s %13d %13d %7d KiB %7d KiB %14s %7d KiB\n' \
        "${names[i]}" "${wall_ms[i]}" "${static_ratio[i]}" "${dynamic_ratio[i]}" "$floor_shown" \
        "${ir[i]}" "${ir_here[i]}" "${anonymous[i]}" "${hwm[i]}" "${attributed[i]}" "${rss[i]}"
done
echo "(anonymous memory while waiting, attributed: heap/zero-filled/written data/stack)"
echo "(instructions: in an empty environment, and in this one, of $(env | wc -l) variables)"
echo "(wall time: medians over $rounds rotated rounds of $runs runs of each, on CPU $cpu)"
# The spread over rounds shows how much of a ratio is the machine's noise.
cut -d' ' -f2 "$work/rounds-0" | sort -g |
    awk '{ v[NR] = $1 } END { printf "format-demo / C static over the rounds: %.3fx to %.3fx\n", v[1], v[NR] }'

verdict() { if (("$1")); then echo met; else echo "NOT met"; fi; }
ratio_met=$(awk -v r="${static_ratio[0]}" 'BEGIN { print (r <= 1.05) }')
echo "goals for format-demo:" \
    "wall <= 1.05x C static: $(verdict "$ratio_met");" \
    "anonymous memory <= C++ iostreams only's: $(verdict "${anonymous[0]} <= ${anonymous[iostreams]}");" \
    "instructions in an empty environment <= 100000: $(verdict "${ir[0]} <= 100000")"

# How much of the ordering the linker could follow: the listed functions the
# program has, how many of them lie in the file's order, and how many of
# those that run at start-up the list lacks.
if [[ -n "${FORMAT_DEMO_ORDER:-}" ]]; then
    bash "$(dirname "${BASH_SOURCE[0]}")/startup-order.sh" "${programs[0]}" - | grep -v '^#' >"$work/run"
    unlisted=$(grep -v '^#' "$FORMAT_DEMO_ORDER" | LC_ALL=C sort -u | LC_ALL=C comm -13 - "$work/run" | wc -l)
    "${NM:-nm}" --defined-only "${programs[0]}" | awk '{ print $3, $1 }' >"$work/symbols"
    grep -v '^#' "$FORMAT_DEMO_ORDER" | awk -v symbols="$work/symbols" '
        BEGIN { last = "x"; while ((getline line < symbols) > 0) { split(line, f, " "); if (!(f[1] in at)) at[f[1]] = f[2] } }
        { listed++ }
        # nm gives fixed-width hexadecimal, so comparing the text compares the address.
        $1 in at { present++; a = "x" at[$1]; if (a >= last) placed++; last = a }
        END { printf "start-up order: %d of %d listed functions laid out in the file'\''s order; %d not in the program; ", placed, listed, listed - present }'
    echo "$unlisted that run at start-up not listed"
fi
