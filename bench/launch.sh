#!/usr/bin/env bash
# Times the launch of the windowed application under Xvfb, each run a first launch with a fresh data folder; prints
# the median and the spread of each figure, and the machine's load before and after, since the machine may be shared.
#  1. From starting the process to the first window with "Welcome" evaluated, and its resident memory 2 s later, over
#     RUNS launches (default 10).
#     Then, over as many fresh launches, the first line that only math.js answers, typed once "Welcome" is evaluated:
#     from the edit to its answer, the 60 ms typing delay included. SKIP_MATH_LINE=1 leaves this out.
#  2. The resident memory 5 s after start of the real app (bin/numbrook) next to SpeedCrunch's, over RUNS rounds that
#     alternate which starts first; installs Debian's speedcrunch when it is missing. SKIP_RSS=1 leaves this out.
#  3. For a realistic notebook of each length in LINES (default "1000 10000 50000"): the window on screen, the lines
#     in view with their answers painted (after the window), and the last answer, from the start of the process; next
#     to `numbrook calculate -` on the same text, over ROUNDS rounds (default 5).
# Needs a build in BUILD (default: build; use a Release build for figures), Xvfb and xdotool.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
program=$build/bin/LaunchBench
runs=${RUNS:-10}
rounds=${ROUNDS:-5}
for needed in "$program" "$build/bin/numbrook"; do
    [ -x "$needed" ] || { echo "Build first: $needed is missing" >&2; exit 1; }
done
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

source tools/xvfb-session.sh
trap stop_session EXIT
fresh_home
start_xvfb
export QT_QPA_PLATFORM=xcb
figures=$home/figures

summary() {
    grep "^$1 " "$figures" | awk '{ print $2 }' | sort -n | awk -v name="$1" -v unit="$2" '
        { v[NR] = $1 }
        END { printf "%-34s median %8s %s (min %s, max %s, %d runs)\n", name, v[int((NR + 1) / 2)], unit, v[1], v[NR], NR }'
}

median() {
    grep "^$1 " "$figures" | awk '{ print $2 }' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

ratio() {
    awk -v name="$1" -v a="$(median "$2")" -v b="$(median "$3")" 'BEGIN { printf "%-34s %.2fx\n", name, a / b }'
}

fresh_data() {
    rm -rf "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
}

for run in $(seq "$runs"); do
    fresh_data
    "$program" "$(date +%s%N)"
done >"$figures"
summary launch_to_evaluated_ms ms
summary rss_after_2s_mb MB
if [ "${SKIP_MATH_LINE:-0}" != 1 ]; then
    for run in $(seq "$runs"); do
        fresh_data
        "$program" --math-line
    done >"$figures"
    summary math_line_answer_ms ms
fi

# Resident memory of a process started now, 5 s later, in MB; the process is ended then.
rss_after_5s() {
    "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep 5
    awk '/^VmRSS:/ { printf "%.1f\n", $2 / 1024 }' "/proc/$pid/status"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

if [ "${SKIP_RSS:-0}" != 1 ]; then
    if ! command -v speedcrunch >/dev/null; then
        sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends speedcrunch >/dev/null
    fi
    : >"$figures"
    for run in $(seq "$runs"); do
        for which in $( ((run % 2)) && echo "ours theirs" || echo "theirs ours"); do
            fresh_data
            if [ "$which" = ours ]; then
                echo "rss_5s_numbrook_mb $(rss_after_5s "$build/bin/numbrook")"
            else
                echo "rss_5s_speedcrunch_mb $(rss_after_5s speedcrunch)"
            fi
        done
    done >>"$figures"
    summary rss_5s_numbrook_mb MB
    summary rss_5s_speedcrunch_mb MB
    ratio "rss numbrook / speedcrunch" rss_5s_numbrook_mb rss_5s_speedcrunch_mb
fi

# Wall time of a command in milliseconds.
milliseconds() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    local end=$EPOCHREALTIME
    echo $(((${end/./} - ${start/./}) / 1000))
}

for lines in ${LINES:-1000 10000 50000}; do
    text=$home/notebook-$lines.txt
    "$program" --text "$lines" >"$text"
    : >"$figures"
    for run in $(seq "$rounds"); do
        fresh_data
        "$program" --seed "$lines"
        "$program" "$(date +%s%N)" "$lines" >>"$figures"
        echo "calculate_ms $(milliseconds sh -c "'$build/bin/numbrook' calculate - <'$text'")" >>"$figures"
    done
    echo "-- $lines lines"
    summary window_mapped_ms ms
    summary first_screen_after_mapped_ms ms
    summary last_answer_ms ms
    summary calculate_ms ms
    ratio "last answer / calculate -" last_answer_ms calculate_ms
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
