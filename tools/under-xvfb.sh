#!/usr/bin/env bash
# Runs a command against an X server of its own: a fresh Xvfb on a free display, with Qt drawing to it and
# xdotool at hand to send real key events. Usage: under-xvfb.sh COMMAND [ARGUMENT...]
# Exits 77 (skipped, for CTest) where Xvfb or xdotool is missing.
set -euo pipefail
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed (tools/install-deps.sh installs it)"
        exit 77
    fi
done

xvfb=
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the descriptor it is given.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 10 number <&3 || { echo "FAILED: Xvfb did not start"; exit 1; }
export DISPLAY=:$number QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
"$@"
