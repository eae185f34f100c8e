#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the tests labelled `timing` again and again on two CPUs beside two
# busy loops, so that a verdict that hangs on timing rather than on what the
# program did shows up as a failure, not one run in hundreds.
#
#   tests/suite/contention.sh BUILD HELD_REPEATS LABELLED_REPEATS [ONLY]
#
# BUILD is a build folder with the GoogleTest suite. The hang-up cases,
# which hold a write and hang up while it is held or while the program
# waits, run HELD_REPEATS times each, shuffled, in two processes side by
# side; then every labelled test LABELLED_REPEATS times, through ctest with
# two at once; last, at the lowest priority, the tests whose work grows with
# the CPU share they get (the memory sweeps, the hang-ups, those that
# configure or make a locale), many at once. First it checks that every
# case the suite lists is labelled, and so repeated. Exits 1 if any run
# failed, and prints the figures either way. ONLY, a regular expression,
# runs the labelled tests it matches and no other phase: for the negative
# control that shows a repeat failing fails the run.
set -euo pipefail

if (($# != 3 && $# != 4)); then
    echo "usage: tests/suite/contention.sh BUILD HELD_REPEATS LABELLED_REPEATS [ONLY]" >&2
    exit 2
fi
build=$1
held_repeats=$2
labelled_repeats=$3
only=${4:-}
# The tests' own folder, whose ctest runs keep their logs apart from a
# run of the whole build's.
tests_dir="$build/tests"
tests="$build/tests/format-demo-tests"
if [[ ! -x "$tests" ]]; then
    echo "contention.sh: no $tests: configure $build with the GoogleTest suite" >&2
    exit 2
fi

# The first two CPUs this process may run on; all of them where it may run
# on fewer, or taskset is missing.
pin=()
allowed=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
cpus=()
IFS=, read -ra ranges <<<"$allowed"
for range in "${ranges[@]}"; do
    first=${range%-*}
    last=${range#*-}
    for ((cpu = first; cpu <= last && ${#cpus[@]} < 2; cpu++)); do
        cpus+=("$cpu")
    done
done
where="all of this machine's $(nproc) CPUs"
if ((${#cpus[@]} == 2)) && command -v taskset >/dev/null; then
    pin=(taskset -c "${cpus[0]},${cpus[1]}")
    where="CPUs ${cpus[0]} and ${cpus[1]}"
fi

# A case left unlabelled would be left out here, unseen.
# Each list taken first: a failure inside <(...) would go unseen. Every
# case, whatever GTEST_FILTER the caller has.
listed=$("$tests" --gtest_filter='*' --gtest_list_tests |
    awk '/^[^ ]/ { suite = $1; next } { print suite $1 }' | sort)
if [[ -z "$listed" ]]; then
    echo "contention.sh: $tests lists no case" >&2
    exit 1
fi
labelled_names=$(ctest --test-dir "$tests_dir" -L timing -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort)
unlabelled=$(comm -23 <(echo "$listed") <(echo "$labelled_names"))
if [[ -n "$unlabelled" ]]; then
    echo "contention.sh: cases the suite lists but that are not labelled timing:" >&2
    echo "$unlabelled" >&2
    exit 1
fi

work=$(mktemp -d)
busy=()
# shellcheck disable=SC2317,SC2329 # run by the trap below, which shellcheck does not follow
cleanup() {
    if ((${#busy[@]} > 0)); then
        kill "${busy[@]}" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
for _ in 1 2; do
    "${pin[@]}" bash -c 'while :; do :; done' &
    busy+=($!)
done
echo "contention.sh: on $where, beside 2 busy loops"

failed=0
# The hang-up cases, shuffled, in two processes side by side.
held_phase() {
    local filter='Terminal/HangUp.*' cases share workers worker failures
    start=$SECONDS
    cases=$("$tests" --gtest_filter="$filter" --gtest_list_tests | grep -c '^  ')
    share=$(((held_repeats + 1) / 2))
    workers=()
    for worker in 1 2; do
        "${pin[@]}" "$tests" --gtest_filter="$filter" --gtest_repeat="$share" --gtest_shuffle \
            --gtest_brief=1 >"$work/held-$worker.log" 2>&1 &
        workers+=($!)
    done
    for worker in 1 2; do
        if ! wait "${workers[worker - 1]}"; then
            failed=1
            grep -B2 -A12 '\[  FAILED  \]' "$work/held-$worker.log" | head -n 60 || true
        fi
    done
    failures=$(cat "$work"/held-*.log | grep -c '^\[  FAILED  \] .*(' || true)
    echo "contention.sh: $cases hang-up cases, $((share * 2)) runs of each: $failures failed," \
        "in $((SECONDS - start)) s"
}
if [[ -z "$only" ]]; then
    held_phase
fi

# Runs COMMAND, a ctest run, pinned, with its output in LOG; shows what did
# not pass if it fails, then WHAT with ctest's summary and the time taken.
#   phase WHAT LOG COMMAND...
phase() {
    local what=$1 log=$2
    shift 2
    start=$SECONDS
    if ! "${pin[@]}" "$@" >"$log" 2>&1; then
        failed=1
        grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$log" | tail -n 80
    fi
    echo "contention.sh: $what:" \
        "$(tail -n 20 "$log" | grep -E 'tests passed|tests failed' || echo 'no summary'), in" \
        "$((SECONDS - start)) s"
}

selected=(-L timing)
if [[ -n "$only" ]]; then
    selected+=(-R "$only")
fi
labelled=$(ctest --test-dir "$tests_dir" "${selected[@]}" -N | sed -n 's/^Total Tests: //p')
phase "$labelled labelled tests, $labelled_repeats runs of each" "$work/labelled.log" \
    ctest --test-dir "$tests_dir" "${selected[@]}" -j 2 --repeat until-fail:"$labelled_repeats" \
    --output-on-failure --no-tests=error
if [[ -z "$only" ]]; then
    low='MemoryLimit|MemoryExhausted|HangUp|build-flags|locale'
    phase "at the lowest priority, the tests matching '$low'" "$work/low.log" \
        nice -n 19 ctest --test-dir "$tests_dir" -R "$low" -j 12 --output-on-failure --no-tests=error
fi
exit "$failed"
