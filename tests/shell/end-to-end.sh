#!/usr/bin/env bash
# The real application under Xvfb, driven by real X key events: first launch shows "Welcome", Ctrl+N and typing
# make a notebook, Ctrl+Q quits, the next launch finds it; the palette makes a notebook, Copy Notebook as Markdown,
# Copy Line Result and the find bar reach the clipboard; a second copy hands over to the first, one from another
# session says it can't and ends, `numbrook --quick-calc` toggles the first copy's quick calculator, SIGTERM ends it
# with what was typed saved, and every file the app wrote is private.
# Usage: end-to-end.sh BIN_DIR. Exits 77 (skipped) where Xvfb, xdotool, xclip or sqlite3 is missing. Each step waits
# for the state it needs (the window, the stored notebook, the app done with the keys before), never a fixed time.
set -euo pipefail
bin=$1
source "$(dirname "$0")/../../tools/xvfb-session.sh"
require_tools Xvfb xdotool xclip sqlite3
trap stop_session EXIT
fresh_home
start_xvfb

# A query on the app's notebook store, which SQLite lets another process read while the app writes.
stored() {
    sqlite3 -batch -noheader -readonly "$XDG_DATA_HOME/Numbrook/notebooks.sqlite" "$1" 2>/dev/null
}
notebooks() { stored "SELECT count(*) FROM notebooks"; }
notebook_count_is() { [ "$(notebooks)" = "$1" ]; }
stored_text_is() { [ "$(stored "SELECT text FROM notebooks WHERE title = '$1'")" = "$2" ]; }

# Returns once the app has handled every key sent so far and what they left for its next turn (a new notebook's
# title and the palette take the keys one turn after theirs). The app owns the clipboard since its last copy, and
# answers each read of it from its event loop after the keys sent before: the second read is answered on a later
# turn than the keys.
settled() {
    for _ in 1 2; do
        timeout 5 xclip -selection clipboard -o >/dev/null 2>&1 || true
    done
}

# Starts the app and waits for its window to take the keys; sets app and window.
launch() {
    "$bin/numbrook" >>"$home/app.log" 2>&1 &
    app=$!
    window=$(shown_window --pid "$app" --name "Numbrook") \
        || fail "no window appeared"
    xdotool windowfocus --sync "$window"
}

# The text of the shown notebook, read through the clipboard: a click in the editor, select all, copy.
shown_text() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + WIDTH - 120)) $((Y + HEIGHT - 60)) click 1
    xdotool key ctrl+a ctrl+c
    settled
    xclip -selection clipboard -o 2>/dev/null || true
}
shown_text_is() { [ "$(shown_text)" = "$1" ]; }
first_shown_line_is() { [ "$(shown_text | head -n 1)" = "$1" ]; }

# The clipboard once it reads $1 (an evaluation may still be under way).
clipboard_is() { [ "$(xclip -selection clipboard -o 2>/dev/null || true)" = "$1" ]; }
clipboard_becomes() {
    eventually clipboard_is "$1" && return 0
    echo "clipboard: '$(xclip -selection clipboard -o 2>/dev/null || true)'"
    return 1
}

app_ended() { ! kill -0 "$app" 2>/dev/null; }
quit_app() {
    xdotool key ctrl+q
    eventually app_ended || fail "Ctrl+Q did not quit"
    wait "$app" || fail "the app exited with an error"
    app=
}

launch
eventually first_shown_line_is "// One sum per line. Name a line, use it below." \
    || fail "Welcome is not shown first: $(shown_text | head -n 1)"

xdotool key ctrl+n
eventually notebook_count_is 2 || fail "Ctrl+N made no notebook"
settled
xdotool type --delay 5 "Trip"
xdotool key Return
xdotool type --delay 5 "fuel = 120"
xdotool key Return
xdotool type --delay 5 "fuel * 3"
expected=$'fuel = 120\nfuel * 3'
eventually stored_text_is Trip "$expected" || fail "the typed notebook was not stored: '$(stored "SELECT title, text FROM notebooks")'"
quit_app

launch
eventually shown_text_is "$expected" || fail "the new notebook did not come back: '$(shown_text)'"

# Ctrl+K, "new" and Return make a notebook; its title takes the typing, then its lines.
xdotool key ctrl+k
settled
xdotool type --delay 5 "new"
xdotool key Return
eventually notebook_count_is 3 || fail "the palette made no notebook"
settled
xdotool type --delay 5 "Split"
xdotool key Return
xdotool type --delay 5 "dinner = 90"
xdotool key Return
xdotool type --delay 5 "dinner / 3"
markdown=$'# Split\n\n| Calculation | Result |\n| --- | ---: |\n| `dinner = 90` | 90 |\n| `dinner / 3` | 30 |'
xdotool key ctrl+alt+shift+c
clipboard_becomes "$markdown" || fail "Copy Notebook as Markdown did not copy the palette's notebook"
xdotool key ctrl+shift+c
clipboard_becomes "30" || fail "Copy Line Result did not copy the caret line's answer"

# Ctrl+F finds text as it is typed; Escape leaves it selected in the editor.
xdotool key ctrl+f
settled
xdotool type --delay 5 "/ 3"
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
notice=$(shown_window --name "already open elsewhere") \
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
quick_calc_hidden() { ! quick_calc_shown; }
timeout 10 "$bin/numbrook" --quick-calc >>"$home/app.log" 2>&1 || fail "--quick-calc did not hand over"
eventually quick_calc_shown || fail "--quick-calc did not open the quick calculator"
timeout 10 "$bin/numbrook" --quick-calc >>"$home/app.log" 2>&1 || fail "--quick-calc did not hand over"
eventually quick_calc_hidden || fail "--quick-calc did not close the quick calculator"
xdotool windowfocus --sync "$window"

# SIGTERM, as the system sends it at shutdown, ends the app as Ctrl+Q does: what was typed is saved, the exit clean.
xdotool key ctrl+n
eventually notebook_count_is 4 || fail "Ctrl+N made no notebook"
settled
xdotool type --delay 5 "Term"
xdotool key Return
xdotool type --delay 5 "6 * 7"
settled
kill -TERM "$app"
status=0
wait "$app" || status=$?
[ "$status" = 0 ] || fail "SIGTERM ended the app with $status"
app=
stored_text_is Term "6 * 7" || fail "what was typed before SIGTERM was not stored: '$(stored "SELECT title, text FROM notebooks")'"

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
