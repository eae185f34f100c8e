#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up of format-demo against a C program that writes the same bytes,
# linked statically (the floor with a C library) and dynamically (as most
# programs are), against format-demo's release link on libstdc++ and its
# plain build, against a static program that only writes through std::cout
# and reads through std::cin (the C++ library's own memory) and, on x86-64,
# a program with no C library at all. Prints its figures and the goals
# beside them. Exits 1 where format-demo passes one of its bounds, 2 where
# it cannot measure (bench/README.md gives the goals and the bounds).
#
#   benchmark.sh PROGRAM STATIC_BASELINE DYNAMIC_BASELINE
#
# From the environment: FORMAT_DEMO_LIBSTDCXX, the release link on
# libstdc++; FORMAT_DEMO_DYNAMIC, the plain build; FORMAT_DEMO_IOSTREAMS,
# the iostreams-only program; FORMAT_DEMO_FLOOR, the no-library floor (may
# be empty); FORMAT_DEMO_ORDER and FORMAT_DEMO_LIBSTDCXX_ORDER, the start-up
# orderings PROGRAM and the libstdc++ link were linked with (may be empty);
# NM and READELF to read the files. COPIES, ROUNDS and RUNS set how long the
# timing takes (default 3 copies of each file, 10 rounds, 200 runs of each
# copy a round).
set -euo pipefail

names=("format-demo" "C static" "C dynamic" "format-demo, libstdc++" "format-demo, plain build")
programs=("$1" "$2" "$3" "${FORMAT_DEMO_LIBSTDCXX:?}" "${FORMAT_DEMO_DYNAMIC:?}")
libstdcxx=3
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
copies=${COPIES:-3}
rounds=${ROUNDS:-10}
runs=${RUNS:-200}
nm=${NM:-nm}
readelf=${READELF:-readelf}

# shellcheck source=bench/packages.sh
source "$(dirname "${BASH_SOURCE[0]}")/packages.sh"
for tool in hyperfine valgrind /usr/bin/time taskset "$nm" "$readelf"; do
    if ! command -v "$tool" >/dev/null; then
        package=$(package_for "$tool")
        echo "benchmark.sh: needs $tool${package:+ (Debian: apt-get install $package)}" >&2
        exit 2
    fi
done

# A faster program that writes something else would prove nothing.
for ((i = 1; i < count; i++)); do
    if ((i >= same_bytes)); then
        if [[ "$("${programs[i]}" </dev/null | wc -c)" != "$("${programs[0]}" </dev/null | wc -c)" ]]; then
            echo "benchmark.sh: ${programs[i]} writes a length other than format-demo's" >&2
            exit 2
        fi
    elif ! cmp -s <("${programs[0]}" </dev/null) <("${programs[i]}" </dev/null); then
        echo "benchmark.sh: ${programs[0]} and ${programs[i]} write different output" >&2
        exit 2
    fi
done

# What built a file, read from the file: the compiler its .comment section
# names (Clang where any part was built by Clang, as the libc++ archive is,
# and GCC otherwise), the C++ library whose symbols it holds or needs, and
# its link.
built_with() {
    local comment symbols headers compiler library link=dynamic
    comment=$(LC_ALL=C "$readelf" -p .comment "$1" 2>/dev/null)
    if [[ "$comment" =~ clang\ version\ ([0-9.]+) ]]; then
        compiler="Clang ${BASH_REMATCH[1]}"
    elif [[ "$comment" =~ GCC:\ \([^\)]*\)\ ([0-9.]+) ]]; then
        compiler="GCC ${BASH_REMATCH[1]}"
    else
        compiler="?"
    fi
    symbols=$(LC_ALL=C "$nm" "$1" 2>/dev/null || true)
    if grep -q '_ZNSt3__1' <<<"$symbols"; then
        library=libc++
    elif grep -q -E '_ZSt4cout|_ZNSt7__cxx11|GLIBCXX' <<<"$symbols"; then
        library=libstdc++
    else
        library="no C++ library"
    fi
    # Read whole, in the C locale: grep -q ending first would end readelf
    # on a closed pipe, which pipefail takes as no interpreter.
    headers=$(LC_ALL=C "$readelf" --program-headers "$1")
    if [[ "$headers" != *INTERP* ]]; then
        link=static
    fi
    echo "$compiler, $library, $link"
}
described=()
for ((i = 0; i < count; i++)); do
    described+=("$(built_with "${programs[i]}")")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each program timed from several copies of its file, made alike and all
# paths the same length: how a file came into the page cache, and where
# its pages sit there, moves its start-up time, so one copy alone could
# favour one program. copy[k * count + i] is copy k of program i.
copy=()
for ((k = 0; k < copies; k++)); do
    mkdir "$work/c$k"
    for ((i = 0; i < count; i++)); do
        cp "${programs[i]}" "$work/c$k/p$i"
        copy+=("$work/c$k/p$i")
    done
done
sync
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
lowest() { sort -g | head -n 1; }
highest() { sort -g | tail -n 1; }

# Wall time: hyperfine times one command after the other, so rotate every
# copy over many short rounds, and take per program the median of its
# per-round medians, pooled over its copies, and of its per-round ratios
# to the static C program's copy of the same number: drift on a busy
# machine then falls on all alike. All run on one CPU, the last this shell
# may use, so that moves between CPUs add no noise.
cpu=$(taskset -cp $$ | sed 's/.*: *//; s/.*[,-]//')
commands=${#copy[@]}
for ((round = 0; round < rounds; round++)); do
    order=()
    for ((j = 0; j < commands; j++)); do order+=("${copy[(round + j) % commands]}"); done
    taskset -c "$cpu" hyperfine --shell=none --warmup 20 --runs "$runs" --style none \
        --export-csv "$work/round-$round.csv" "${order[@]}" >/dev/null 2>>"$work/hyperfine.log" ||
        { cat "$work/hyperfine.log" >&2; exit 2; }
done
# CSV columns: command,mean,stddev,median,user,system,min,max (seconds).
# rounds-I: a line for each round and copy of program I: its median in ms,
# its ratios to the static C program, the dynamic one and the floor, and
# the copy.
floor_index=-1
if [[ -n "${FORMAT_DEMO_FLOOR:-}" ]]; then floor_index=$((count - 1)); fi
for ((i = 0; i < count; i++)); do
    for csv in "$work"/round-*.csv; do
        for ((k = 0; k < copies; k++)); do
            floor_copy=""
            if ((floor_index >= 0)); then floor_copy="$work/c$k/p$floor_index"; fi
            awk -F, -v p="$work/c$k/p$i" -v s="$work/c$k/p1" -v d="$work/c$k/p2" -v f="$floor_copy" -v k="$k" '
                FNR == 1 { next }
                { t[$1] = $4 }
                END { printf "%.9f %.6f %.6f %.6f %d\n", t[p] * 1000, t[p] / t[s], t[p] / t[d], (f != "" ? t[p] / t[f] : 0), k }' "$csv"
        done
    done >"$work/rounds-$i"
done
column_of() { cut -d' ' -f"$2" "$work/rounds-$1"; }
# How far apart the copies of program I came out: the highest of their
# median times over the lowest, less one, in percent.
copy_spread() {
    local k medians=()
    for ((k = 0; k < copies; k++)); do
        medians+=("$(awk -v k="$k" '$5 == k { print $1 }' "$work/rounds-$1" | median)")
    done
    printf '%s\n' "${medians[@]}" | sort -g | awk 'NR == 1 { low = $1 } { high = $1 } END { printf "%.1f%%", (high / low - 1) * 100 }'
}

# User-space instructions: callgrind counts them exactly, whatever else the
# machine is doing, the dynamic loader's included. glibc reads every
# environment variable at start-up, so the count grows with the environment:
# counted in an empty one (env -i), which leaves the caller's out, and in the
# caller's, beside it. The copies are the same bytes at paths of the same
# length, so one is counted.
#   instructions PROGRAM [COMMAND TO RUN valgrind UNDER...]
instructions() {
    local program=$1
    shift
    "$@" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" </dev/null 2>&1 >/dev/null |
        awk '/Collected :/ { print $NF }'
}
# Memory in KiB while the program waits in its read with standard input
# held open, the median of three runs of each copy for each figure: VmHWM,
# the peak resident set as the kernel keeps it, and the anonymous memory
# the run has written (smaps_rollup), split by where it lies: the heap,
# zero-filled mappings (.bss and mmap), written pages of the file's own data
# (.data, relocations) and the stack.
#   waiting_memory PROGRAM...
# prints "VmHWM anonymous heap zero-filled written-data stack".
waiting_memory() {
    local program
    for program in "$@"; do
        for _ in 1 2 3; do
            coproc watched { exec "$program" 2>/dev/null; }
            # shellcheck disable=SC2154 # coproc sets watched_PID
            local pid=$watched_PID
            # Its output comes before its read; then wait, boundedly, until
            # it sleeps in read(0, ...).
            head -c "$(wc -c <"$work/output")" <&"${watched[0]}" >/dev/null
            local seen="" tries
            for ((tries = 0; tries < 10000; tries++)); do
                seen=$(cut -d' ' -f1,2 "/proc/$pid/syscall" 2>/dev/null) || true
                [[ "$seen" == "0 0x0" ]] && break
            done
            if [[ "$seen" != "0 0x0" ]]; then
                echo "benchmark.sh: $program was not seen waiting in its read" >&2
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
    done
    local column figures=()
    for column in 1 2 3 4 5 6; do
        figures+=("$(cut -d' ' -f"$column" "$work/memory" | median)")
    done
    rm "$work/memory"
    echo "${figures[*]}"
}
# GNU time's figures for a run that meets the end of input, the median of
# eleven runs of each copy: the peak resident set, which it cannot read
# below about 0.44 MiB here, and the minor page faults, each a page mapped
# in: what a start-up's scattered code and data cost beyond the
# instructions.
#   time_figures PROGRAM...
# prints "KiB faults".
time_figures() {
    local program
    for program in "$@"; do
        for _ in 1 2 3 4 5 6 7 8 9 10 11; do
            /usr/bin/time -f '%M %R' "$program" </dev/null 2>&1 >/dev/null
        done
    done >"$work/time"
    echo "$(cut -d' ' -f1 "$work/time" | median) $(cut -d' ' -f2 "$work/time" | median)"
}
"${programs[0]}" </dev/null >"$work/output"
ir=() ir_here=() hwm=() anonymous=() attributed=() rss=() faults=()
for ((i = 0; i < count; i++)); do
    of_program=()
    for ((k = 0; k < copies; k++)); do of_program+=("${copy[k * count + i]}"); done
    ir+=("$(instructions "${of_program[0]}" env -i)")
    ir_here+=("$(instructions "${of_program[0]}")")
    read -r peak anon heap zero data stack <<<"$(waiting_memory "${of_program[@]}")"
    hwm+=("$peak")
    anonymous+=("$anon")
    attributed+=("$heap/$zero/$data/$stack")
    read -r kib minor <<<"$(time_figures "${of_program[@]}")"
    rss+=("$kib")
    faults+=("$minor")
done

printf '%-26s %-36s %9s %22s %7s %10s %8s %13s %11s %7s %10s %15s %9s %9s\n' "" "built by, on, linked" \
    "wall" "/C static (range)" "copies" "/C dynamic" "/floor" "instr. env -i" "instr. here" "faults" \
    "anonymous" "h/z/d/s KiB" "VmHWM" "GNU time"
for ((i = 0; i < count; i++)); do
    floor_shown="-"
    if ((floor_index >= 0)); then floor_shown=$(printf '%.3fx' "$(column_of "$i" 4 | median)"); fi
    static_shown=$(printf '%.3fx (%.3f-%.3f)' "$(column_of "$i" 2 | median)" \
        "$(column_of "$i" 2 | lowest)" "$(column_of "$i" 2 | highest)")
    printf '%-26s %-36s %6.3f ms %22s %7s %9.3fx %8s %13d %11d %7s %6d KiB %15s %5d KiB %5d KiB\n' \
        "${names[i]}" "${described[i]}" "$(column_of "$i" 1 | median)" "$static_shown" "$(copy_spread "$i")" \
        "$(column_of "$i" 3 | median)" "$floor_shown" "${ir[i]}" "${ir_here[i]}" "${faults[i]}" \
        "${anonymous[i]}" "${attributed[i]}" "${hwm[i]}" "${rss[i]}"
done
echo "(wall time: medians of $rounds rotated rounds of $runs runs of each of $copies copies of each" \
    "file, on CPU $cpu; the ratios' range is over every round and copy)"
echo "(instructions: in an empty environment, and in this one, of $(env | wc -l) variables)"
echo "(copies: how far apart the copies of one file came out, the slowest's median time over the fastest's)"
echo "(faults: minor page faults of a run to the end of input, the median of $((11 * copies)) runs)"
echo "(anonymous memory while waiting, attributed: heap/zero-filled/written data/stack)"

# Whether the release link and the libstdc++ one stand apart, or the
# noise covers the difference.
read -r low_0 high_0 <<<"$(column_of 0 2 | lowest) $(column_of 0 2 | highest)"
read -r low_l high_l <<<"$(column_of "$libstdcxx" 2 | lowest) $(column_of "$libstdcxx" 2 | highest)"
apart=$(awk -v a="$low_0" -v b="$high_0" -v c="$low_l" -v d="$high_l" \
    'BEGIN { print (b < c || d < a) ? "apart" : "overlap" }')
echo "format-demo and its libstdc++ link, ratios to C static over rounds and copies: $apart"

# Whether A is above B plus MARGIN; page faults are a median, which may end
# in .5.
#   above A B [MARGIN]
above() { awk -v a="$1" -v b="$2" -v m="${3:-0}" 'BEGIN { exit !(a > b + m) }'; }
verdict() { if above "$1" "$2"; then echo "NOT met"; else echo met; fi; }
memory_goal="NOT comparable: iostreams only is on another library"
if [[ "${described[0]#*, }" == "${described[iostreams]#*, }" ]]; then
    memory_goal=$(verdict "${anonymous[0]}" "${anonymous[iostreams]}")
fi
echo "goals for format-demo:" \
    "wall <= 1.03x C static: $(verdict "$(column_of 0 2 | median)" 1.03);" \
    "instructions in an empty environment <= 70000: $(verdict "${ir[0]}" 70000);" \
    "page faults <= C static's: $(verdict "${faults[0]}" "${faults[1]}");" \
    "anonymous memory <= C++ iostreams only's: $memory_goal"

# The bounds: figures that repeat from run to run, beside the static C
# program's, which an updated C library moves alike: at most that many
# more instructions, at least that many fewer page faults.
more_instructions=35000
fewer_faults=1
breached=()
if above "${ir[0]}" "${ir[1]}" "$more_instructions"; then
    breached+=("instructions in an empty environment: ${ir[0]}, over C static's ${ir[1]} + $more_instructions")
fi
if above "${faults[0]}" "${faults[1]}" "-$fewer_faults"; then
    breached+=("page faults: ${faults[0]}, over C static's ${faults[1]} less $fewer_faults")
fi

# How much of each ordering the linker could follow: the listed symbols the
# program has, how many of them lie in the file's order (each section's
# among themselves), and how many of those used at start-up the list lacks.
#   order_placed INDEX ORDERING
order_placed() {
    local program=${copy[$1]} ordering=$2 unlisted
    if ! bash "$(dirname "${BASH_SOURCE[0]}")/startup-order.sh" "$program" - >"$work/run" 2>"$work/why"; then
        echo "start-up order of ${names[$1]}: not measured: $(cat "$work/why")"
        return
    fi
    sed -i '/^#/d' "$work/run"
    unlisted=$(LC_ALL=C comm -13 <(grep -v '^#' "$ordering" | LC_ALL=C sort -u) \
        <(LC_ALL=C sort -u "$work/run") | wc -l)
    LC_ALL=C "$nm" --defined-only "$program" | awk '{ print $3, $1, $2 }' >"$work/symbols"
    grep -v '^#' "$ordering" | awk -v symbols="$work/symbols" -v name="${names[$1]}" '
        BEGIN {
            while ((getline line < symbols) > 0) {
                split(line, f, " ")
                # The letter nm gives a symbol says its section: text, data, zero-filled, read-only.
                if (!(f[1] in at)) { at[f[1]] = f[2]; kind[f[1]] = (f[3] ~ /^[TtWwi]$/) ? "t" : tolower(f[3]) }
            }
        }
        { listed++ }
        # nm gives fixed-width hexadecimal, so comparing the text compares the address.
        $1 in at { present++; k = kind[$1]; a = "x" at[$1]; if (!(k in last) || a >= last[k]) placed++; last[k] = a }
        END { printf "start-up order of %s: %d of %d listed symbols laid out in the file'\''s order; %d not in the program; ", name, placed, listed, listed - present }'
    echo "$unlisted used at start-up not listed"
}
if [[ -n "${FORMAT_DEMO_ORDER:-}" ]]; then order_placed 0 "$FORMAT_DEMO_ORDER"; fi
if [[ -n "${FORMAT_DEMO_LIBSTDCXX_ORDER:-}" ]]; then
    order_placed "$libstdcxx" "$FORMAT_DEMO_LIBSTDCXX_ORDER"
fi
if ((${#breached[@]})); then
    printf 'benchmark.sh: format-demo fails a bound: %s\n' "${breached[@]}" >&2
    exit 1
fi
echo "bounds for format-demo held: instructions in an empty environment <= C static's" \
    "+ $more_instructions, page faults <= C static's less $fewer_faults"
