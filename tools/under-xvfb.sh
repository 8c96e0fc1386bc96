#!/usr/bin/env bash
# Runs a command against an X server of its own: a fresh Xvfb on a free display, with Qt drawing to it and
# xdotool at hand to send real key events. Usage: under-xvfb.sh COMMAND [ARGUMENT...]
# Exits 77 (skipped, for CTest) where Xvfb or xdotool is missing.
set -euo pipefail
source "$(dirname "$0")/xvfb-session.sh"
require_tools Xvfb xdotool
trap stop_session EXIT
# A held key repeats after 100 ms, every 20 ms, instead of after 660 ms: a test that holds one waits that much less.
start_xvfb 1280x900x24 -ardelay 100 -arinterval 20
export QT_QPA_PLATFORM=xcb
"$@"
