#!/usr/bin/env bash
# Times the launch of the windowed application under Xvfb: from starting the process to the first window with
# "Welcome" evaluated, and its resident memory 2 s later, over RUNS first launches (default 10), each with a fresh
# data folder. Prints the median and the spread. Needs a build in BUILD (default: build) and Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${BUILD:-build}/bin/LaunchBench
runs=${RUNS:-10}
[ -x "$program" ] || { echo "Build first: $program is missing" >&2; exit 1; }

source tools/xvfb-session.sh
trap stop_session EXIT
fresh_home
start_xvfb
export QT_QPA_PLATFORM=xcb

for run in $(seq "$runs"); do
    rm -rf "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
    "$program" "$(date +%s%N)"
done >"$home/figures"

summary() {
    grep "^$1 " "$home/figures" | awk '{ print $2 }' | sort -n | awk -v name="$1" -v unit="$2" '
        { v[NR] = $1 }
        END { printf "%-24s median %s %s (min %s, max %s, %d runs)\n", name, v[int((NR + 1) / 2)], unit, v[1], v[NR], NR }'
}
summary launch_to_evaluated_ms ms
summary rss_after_2s_mb MB
