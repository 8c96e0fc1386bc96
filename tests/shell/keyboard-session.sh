#!/usr/bin/env bash
# A whole first session in the real application under Xvfb, with real X key events and no mouse at all: the tour
# is closed with Escape, Welcome takes typing, Ctrl+N makes a notebook whose title and lines are typed, it is
# deleted, found in Recently Deleted by walking the sidebar and put back from its row's menu, typing lands in it
# without renaming it, Alt+E copies a selection, and Ctrl+Alt+= with the hot key off types nothing.
# Every step waits for what it needs (the store, the settings file, the clipboard, a window) with a deadline.
# Usage: keyboard-session.sh BIN_DIR. Exits 77 (skipped) where Xvfb, xdotool, xclip or sqlite3 is missing.
# With KEYBOARD_SESSION_SHOTS set to a folder, a screenshot of the screen is kept after each step.
set -euo pipefail
bin=$1
source "$(dirname "$0")/../../tools/xvfb-session.sh"
require_tools Xvfb xdotool xclip sqlite3
trap stop_session EXIT
fresh_home
start_xvfb

# Runs COMMAND... until it succeeds; fails with WHAT otherwise.
wait_until() {
    local what=$1
    shift
    eventually "$@" || fail "$what"
}

step=0
shot() {
    step=$((step + 1))
    if [ -n "${KEYBOARD_SESSION_SHOTS:-}" ] && command -v import >/dev/null 2>&1; then
        mkdir -p "$KEYBOARD_SESSION_SHOTS"
        import -window root "$KEYBOARD_SESSION_SHOTS/$(printf '%02d' "$step")-$1.png"
    fi
}

settings=$XDG_CONFIG_HOME/Numbrook/settings.json
store=
sql() { sqlite3 -readonly "$store" "$1" 2>/dev/null; }
store_exists() {
    store=$(find "$XDG_DATA_HOME" -name notebooks.sqlite 2>/dev/null | head -n 1)
    [ -n "$store" ]
}
text_of() { sql "SELECT text FROM notebooks WHERE title = '$1' AND isTemplate = 0"; }
text_is() { [ "$(text_of "$1")" = "$2" ]; }
text_starts() { [[ "$(text_of "$1")" == "$2"* ]]; }
deleted() { [ "$(sql "SELECT deletedAt IS NOT NULL FROM notebooks WHERE title = '$1'")" = "$2" ]; }
blank_notebooks_are() { [ "$(sql "SELECT count(*) FROM notebooks WHERE title = '' AND text = ''")" = "$1" ]; }
tour_step_is() { grep -Eq "\"tourStep\": *$1\b" "$settings" 2>/dev/null; }
clipboard_is() { [ "$(xclip -selection clipboard -o 2>/dev/null || true)" = "$1" ]; }
# The window of the application that are on screen: one, or more while a menu is open.
windows_shown() { [ "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l)" -ge "$1" ]; }
quick_calc_shown() { xdotool search --onlyvisible --name "Numbrook calculator" >/dev/null 2>&1; }

# The hot key is off: Ctrl+Alt+= reaches the application as an ordinary key.
mkdir -p "$(dirname "$settings")"
echo '{"usesHotKey": false}' >"$settings"

"$bin/numbrook" >>"$home/app.log" 2>&1 &
app=$!
window=$(shown_window --pid "$app" --name "Numbrook") \
    || fail "no window appeared"
xdotool windowfocus --sync "$window"
wait_until "the first launch made no store" store_exists
wait_until "Welcome was not stored" text_starts Welcome "// One sum per line."
wait_until "the tour did not start" tour_step_is 0
shot tour

# Escape closes the tour's card, and the keys are in Welcome.
xdotool key Escape
wait_until "Escape did not close the tour" tour_step_is 4
xdotool type --delay 5 "tip = 5 + 5"
xdotool key Return
wait_until "typing after the tour did not reach Welcome" text_starts Welcome $'tip = 5 + 5\n// One sum per line.'
shot welcome

# Ctrl+N: the new notebook's title takes the typing, Return goes on to its lines.
xdotool key ctrl+n
wait_until "Ctrl+N made no notebook" blank_notebooks_are 1
xdotool type --delay 5 "Trip"
xdotool key Return
xdotool type --delay 5 "fuel = 120"
wait_until "the title and the line did not land in the new notebook" text_is Trip "fuel = 120"
shot trip

# Delete moves it to Recently Deleted; the keys go to the next notebook's editor.
xdotool key ctrl+shift+BackSpace
wait_until "Delete Notebook did not delete" deleted Trip 1
shot deleted

# Out of the editor to the sidebar, down to Recently Deleted, unfolded, onto the notebook, its menu, Put Back.
xdotool key ctrl+shift+Tab shift+Tab Down Right Down shift+F10
wait_until "Shift+F10 opened no menu on the deleted notebook" windows_shown 2
shot menu
xdotool key Return
wait_until "Put Back did not put the notebook back" deleted Trip 0
shot put-back

# Typing lands in the notebook put back, and its title stays as it was.
xdotool type --delay 5 "extra = 2"
xdotool key Return
wait_until "typing after Put Back did not reach the notebook's lines" text_is Trip $'extra = 2\nfuel = 120'
[ "$(sql "SELECT count(*) FROM notebooks WHERE title = 'Trip'")" = 1 ] || fail "Put Back renamed the notebook"
shot typed

# Alt+E with a selection: Copy is there to choose (Undo, then Cut and Copy; Redo has nothing to do).
echo marker | xclip -selection clipboard
xdotool key ctrl+a alt+e
wait_until "Alt+E opened no menu" windows_shown 2
shot edit-menu
xdotool key Down Down Return
wait_until "Copy from the Edit menu did not copy the selection" clipboard_is $'extra = 2\nfuel = 120'

# Ctrl+Alt+= with the hot key off types nothing and opens nothing; the copy after it shows it was read.
echo marker | xclip -selection clipboard
xdotool key ctrl+End ctrl+alt+equal ctrl+a ctrl+c
wait_until "the text changed after Ctrl+Alt+=" clipboard_is $'extra = 2\nfuel = 120'
quick_calc_shown && fail "Ctrl+Alt+= opened the quick calculator with the hot key off"
wait_until "the store changed after Ctrl+Alt+=" text_is Trip $'extra = 2\nfuel = 120'
shot chord

xdotool key ctrl+q
wait_until "Ctrl+Q did not quit" bash -c "! kill -0 $app 2>/dev/null"
wait "$app" || fail "the app exited with an error"
app=
echo "1 passed, 0 failed"
