#!/usr/bin/env bash
# The windowed app's resident memory over a long stretch of steady typing: opens a 1,000-line notebook under Xvfb,
# types into it with xdotool for MINUTES (default 10) and prints the memory every 30 s. Fails when the app dies.
# Needs a build in BUILD (default: build), Xvfb, xdotool and xclip (tools/install-deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
app=${BUILD:-build}/bin/numbrook
minutes=${MINUTES:-10}
[ -x "$app" ] || { echo "Build first: $app is missing" >&2; exit 1; }

source tools/xvfb-session.sh
app_pid=
clipboard=
cleanup() {
    [ -n "$clipboard" ] && kill "$clipboard" 2>/dev/null || true
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    stop_session
}
trap cleanup EXIT
fresh_home
start_xvfb

# The sections people write, as in the engine benchmarks.
notebook() {
    local section=0 count=0
    while ((count < 1000)); do
        for line in "# Month $section" "rent$section = 25000" "monthly bills $section = 1200 + 300" \
            "Groceries: 4500 // roughly" "20% of rent$section" "Monthly Bills $section * 12" "total" "prev / 4" \
            "5 km to mi" "100 USD to INR" "loan 500000 at 8% for 5 years" "days until 25 Dec" "3pm UTC in Tokyo" ""; do
            ((count < 1000)) || break
            ((count > 0)) && printf '\n'
            printf '%s' "$line"
            count=$((count + 1))
        done
        section=$((section + 1))
    done
}

"$app" -uitesting &
app_pid=$!
window=$(xdotool search --sync --onlyvisible --pid "$app_pid" | head -n 1)
xdotool windowfocus --sync "$window"
# The editor fills most of the window; a click there puts the caret in it.
xdotool mousemove --window "$window" 300 300 click 1
# xclip serves the clipboard until it is stopped; -quiet keeps it in the foreground, so its id is known.
notebook | xclip -quiet -selection clipboard >/dev/null 2>&1 &
clipboard=$!
sleep 0.5
xdotool key --clearmodifiers ctrl+v

rss() { awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$app_pid/status"; }
report() { awk -v s=$(($(date +%s) - start)) -v m="$(rss)" 'BEGIN { printf "%6.1f  %s\n", s / 60, m }'; }
start=$(date +%s)
next=$((start + 30))
end=$((start + minutes * 60))
echo "minute  resident MB"
round=0
while (($(date +%s) < end)); do
    kill -0 "$app_pid" 2>/dev/null || { echo "The app died after $(($(date +%s) - start)) s" >&2; exit 1; }
    if ((round % 2 == 0)); then
        # A new sum at the end, typed and taken back again.
        sum="rent3 * 2 + 17 km / 1 m"
        xdotool key ctrl+End Return
        xdotool type --delay 120 "$sum"
        xdotool key --delay 120 $(printf 'BackSpace %.0s' $(seq $((${#sum} + 1))))
    else
        # An amount that later lines read: every one of them is evaluated again.
        xdotool key ctrl+Home Down End
        xdotool type --delay 120 "5"
        xdotool key --delay 120 BackSpace
    fi
    round=$((round + 1))
    if (($(date +%s) >= next)); then
        report
        next=$((next + 30))
    fi
done
kill -0 "$app_pid" 2>/dev/null || { echo "The app died" >&2; exit 1; }
report
