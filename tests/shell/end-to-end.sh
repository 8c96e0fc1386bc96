#!/usr/bin/env bash
# The real application under Xvfb, driven by real X key events: first launch shows "Welcome", Ctrl+N and typing
# make a notebook, Ctrl+Q quits, the next launch finds it; the palette makes a notebook, Copy Notebook as Markdown,
# Copy Line Result and the find bar reach the clipboard; a second copy hands over to the first, one from another
# session says it can't and ends, `numbrook --quick-calc` toggles the first copy's quick calculator, and every file
# the app wrote is private.
# Usage: end-to-end.sh BIN_DIR. Exits 77 (skipped) where Xvfb, xdotool or xclip is missing.
set -euo pipefail
bin=$1
source "$(dirname "$0")/../../tools/xvfb-session.sh"
require_tools Xvfb xdotool xclip
trap stop_session EXIT
fresh_home
start_xvfb

fail() {
    echo "FAILED: $*"
    exit 1
}

# Starts the app and waits for its window; sets app and window.
launch() {
    "$bin/numbrook" >>"$home/app.log" 2>&1 &
    app=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" --name "Numbrook" | head -n 1) \
        || fail "no window appeared"
    xdotool windowfocus --sync "$window"
    sleep 0.5
}

# The text of the shown notebook, read through the clipboard: a click in the editor, select all, copy.
shown_text() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + WIDTH - 120)) $((Y + HEIGHT - 60)) click 1
    xdotool key ctrl+a ctrl+c
    sleep 0.3
    xclip -selection clipboard -o 2>/dev/null || true
}

# The clipboard once it reads $1, within a few seconds (an evaluation may still be under way).
clipboard_becomes() {
    local got=
    for _ in $(seq 50); do
        got=$(xclip -selection clipboard -o 2>/dev/null || true)
        [ "$got" = "$1" ] && return 0
        sleep 0.2
    done
    echo "clipboard: '$got'"
    return 1
}

quit_app() {
    xdotool key ctrl+q
    for _ in $(seq 50); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$app" 2>/dev/null; then fail "Ctrl+Q did not quit"; fi
    wait "$app" || fail "the app exited with an error"
    app=
}

launch
text=$(shown_text)
[ "$(printf '%s' "$text" | head -n 1)" = "// One sum per line. Name a line, use it below." ] \
    || fail "Welcome is not shown first: $(printf '%s' "$text" | head -n 1)"

xdotool key ctrl+n
sleep 0.4
xdotool type --delay 20 "Trip"
xdotool key Return
xdotool type --delay 20 "fuel = 120"
xdotool key Return
xdotool type --delay 20 "fuel * 3"
sleep 0.5
quit_app

launch
expected=$'fuel = 120\nfuel * 3'
text=$(shown_text)
[ "$text" = "$expected" ] || fail "the new notebook did not come back: '$text'"

# Ctrl+K, "new" and Return make a notebook; its title takes the typing, then its lines.
xdotool key ctrl+k
sleep 0.4
xdotool type --delay 20 "new"
xdotool key Return
sleep 0.5
xdotool type --delay 20 "Split"
xdotool key Return
xdotool type --delay 20 "dinner = 90"
xdotool key Return
xdotool type --delay 20 "dinner / 3"
markdown=$'# Split\n\n| Calculation | Result |\n| --- | ---: |\n| `dinner = 90` | 90 |\n| `dinner / 3` | 30 |'
xdotool key ctrl+alt+shift+c
clipboard_becomes "$markdown" || fail "Copy Notebook as Markdown did not copy the palette's notebook"
xdotool key ctrl+shift+c
clipboard_becomes "30" || fail "Copy Line Result did not copy the caret line's answer"

# Ctrl+F finds text as it is typed; Escape leaves it selected in the editor.
xdotool key ctrl+f
sleep 0.3
xdotool type --delay 20 "/ 3"
xdotool key Escape
xdotool key ctrl+c
clipboard_becomes "/ 3" || fail "the find bar did not select what it found"

# A second copy hands over to the first and ends.
timeout 10 "$bin/numbrook" >>"$home/app.log" 2>&1 || fail "the second copy did not hand over"
kill -0 "$app" 2>/dev/null || fail "the first copy is gone"

# One from another session (its own runtime folder) can't reach the first: it says so and ends, the store untouched.
mkdir -p "$home/other-run" && chmod 700 "$home/other-run"
XDG_RUNTIME_DIR=$home/other-run "$bin/numbrook" >"$home/other.log" 2>&1 &
other=$!
notice=$(timeout 20 xdotool search --sync --onlyvisible --name "already open elsewhere" | head -n 1) \
    || fail "the copy from another session showed no notice"
xdotool windowfocus --sync "$notice"
xdotool key Return
status=0
wait "$other" || status=$?
[ "$status" = 1 ] || fail "the copy from another session ended with $status"
grep -q "another copy of Numbrook has it open" "$home/other.log" || fail "no word on standard error: $(cat "$home/other.log")"
kill -0 "$app" 2>/dev/null || fail "the first copy is gone"
xdotool windowfocus --sync "$window"

# `numbrook --quick-calc`, as a desktop shortcut runs it, opens the first copy's quick calculator and closes it.
quick_calc_shown() { xdotool search --onlyvisible --name "Numbrook calculator" >/dev/null 2>&1; }
timeout 10 "$bin/numbrook" --quick-calc >>"$home/app.log" 2>&1 || fail "--quick-calc did not hand over"
for _ in $(seq 50); do quick_calc_shown && break; sleep 0.1; done
quick_calc_shown || fail "--quick-calc did not open the quick calculator"
timeout 10 "$bin/numbrook" --quick-calc >>"$home/app.log" 2>&1 || fail "--quick-calc did not hand over"
for _ in $(seq 50); do quick_calc_shown || break; sleep 0.1; done
quick_calc_shown && fail "--quick-calc did not close the quick calculator"
xdotool windowfocus --sync "$window"
quit_app

# Everything the app wrote is the user's alone: folders 0700, files 0600, sockets open to nobody else.
while IFS= read -r entry; do
    mode=$(stat -c %a "$entry")
    case $(stat -c %F "$entry") in
    directory) [ "$mode" = 700 ] || fail "$entry is $mode" ;;
    socket) [ "$((8#$mode & 8#077))" = 0 ] || fail "$entry is $mode" ;;
    *) [ "$mode" = 600 ] || fail "$entry is $mode" ;;
    esac
done < <(find "$home/data/Numbrook" "$home/config/Numbrook" "$home/run" "$home/.cache/Numbrook" -mindepth 0 \
    2>/dev/null | grep -v "^$home/run$")
[ -f "$home/config/Numbrook/settings.json" ] || fail "no settings were written"
echo "1 passed, 0 failed"
