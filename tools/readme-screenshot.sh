#!/usr/bin/env bash
# Makes docs/main-window.png, the README's picture of the main window: a fresh app under Xvfb, a few realistic
# notebooks imported through the Import panel, one pinned and one in a folder, the chart beside a budget.
# Needs a build in BUILD (default: build), Xvfb, xdotool and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${BUILD:-build}/bin
out=${1:-docs/main-window.png}
[ -x "$bin/numbrook" ] || { echo "Build first: $bin/numbrook is missing" >&2; exit 1; }

source tools/xvfb-session.sh
trap stop_session EXIT
fresh_home
mkdir -p "$home/files"
export LANG=en_US.UTF-8 TZ=Europe/Lisbon
start_xvfb 1200x800x24

# A notebook in the plain-text export form: the title, its underline, then each line with "  = …" after sums.
notebook() {
    local title=$1
    shift
    printf '%s\n%s\n\n' "$title" "$(printf '%*s' ${#title} '' | tr ' ' '=')"
    local line
    for line in "$@"; do
        case $line in
        '' | '#'* | '//'*) printf '%s\n' "$line" ;;
        *) printf '%s  = 0\n' "$line" ;;
        esac
    done
}
notebook "Home budget" "# Every month" "rent = 1450 EUR" "utilities = 180 EUR" "groceries = 420 EUR" \
    "transport = 95 EUR" "monthly = total" "yearly = monthly * 12" "" "# Saving up" "save 20000 EUR in 2 years" \
    "loan 15000 EUR at 6% for 3 years" >"$home/files/home-budget.txt"
notebook "Trip to Lisbon" "flights = 2 * 180 EUR" "hotel = 5 * 85 EUR" "food = 5 * 60 EUR" "trip = total" \
    "trip to USD" "days until 12 Jun" >"$home/files/trip.txt"
notebook "Invoice 2041" "// Design work, March" "hours = 38" "rate = 65 EUR" "hours * rate" "prev + 23%" \
    >"$home/files/invoice.txt"

# The tour has been seen: the picture is of the window, not of its first tip.
mkdir -p "$XDG_CONFIG_HOME/Numbrook"
echo '{"tourStep": 4}' >"$XDG_CONFIG_HOME/Numbrook/settings.json"

"$bin/numbrook" >"$home/app.log" 2>&1 &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" --name "Numbrook" | head -n 1)
xdotool windowfocus --sync "$window"
sleep 1

import_file() {
    # Without a window manager nobody gives the focus back when a dialog closes.
    xdotool windowfocus --sync "$window"
    xdotool key ctrl+shift+i
    sleep 0.8
    xdotool type --delay 5 "$1"
    xdotool key Return
    sleep 0.8
}
import_file "$home/files/invoice.txt"
import_file "$home/files/trip.txt"
import_file "$home/files/home-budget.txt"

xdotool windowfocus --sync "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"

# Rows are found through the search field, where the one match is the first row and there are no headers.
search() {
    xdotool mousemove $((X + 110)) $((Y + 72)) click 1
    xdotool key ctrl+a BackSpace
    [ -z "$1" ] || xdotool type --delay 5 "$1"
    sleep 0.3
}
first_row=$((Y + 110))

# "Invoice 2041" into a new folder "Work".
search "Invoice"
xdotool mousemove $((X + 90)) $first_row click 3
sleep 0.3
xdotool key Down Down Right
sleep 0.3
xdotool key Return
sleep 0.5
xdotool type --delay 10 "Work"
xdotool key Return
sleep 0.5
xdotool windowfocus --sync "$window"
# "Home budget" pinned and shown.
search "Home budget"
xdotool mousemove $((X + 90)) $first_row click 3
sleep 0.3
xdotool key Down Return
sleep 0.3
xdotool mousemove $((X + 90)) $first_row click 1
search ""

# The chart of the budget's first section, the caret on its rent line.
xdotool key ctrl+alt+g
sleep 0.5
xdotool mousemove $((X + 420)) $((Y + 160)) click 1
# Until the launch's rate refresh has given up (there is no network here), the status bar shows it spinning.
for _ in $(seq 40); do
    grep -q . "$XDG_DATA_HOME/Numbrook/rates.json" 2>/dev/null && break
    sleep 0.5
done
sleep 1
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "Wrote $out"
