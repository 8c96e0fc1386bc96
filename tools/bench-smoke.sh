#!/usr/bin/env bash
# Runs every benchmark once, each case for a single iteration, so that one which no longer runs fails the test run;
# the figures are not looked at. Usage: bench-smoke.sh [BUILD] (default: build).
# Left out: calculate.sh, which compares with another program it installs, and typing-memory.sh, which types for
# minutes by design.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
log=$(mktemp)
trap 'rm -rf "$log"' EXIT
failed=0
count=0

run() {
    count=$((count + 1))
    local status=0
    "$@" >"$log" 2>&1 || status=$?
    if ((status == 77)); then
        echo "bench smoke: $* skipped: $(tail -n 1 "$log")"
    elif ((status != 0)); then
        tail -n 20 "$log" >&2
        echo "bench smoke: $* failed" >&2
        failed=1
    fi
}

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for program in "$build"/bin/*Bench; do
    # The Google Benchmark programs; the others are timed as whole processes by the scripts below.
    if ldd "$program" | grep -q libbenchmark; then
        run "$program" --benchmark_min_time=0
    fi
done
run "$build/bin/MathScriptLoad"
# The side-by-side memory installs another program; one short notebook stands for the lengths.
run env BUILD="$build" RUNS=1 ROUNDS=1 SKIP_RSS=1 LINES=200 bench/launch.sh
run env BUILD="$build" RUNS=1 bench/quick-calc.sh

((failed == 0)) || exit 1
echo "bench smoke: $count benchmarks ran"
