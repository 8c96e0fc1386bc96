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

source "$(dirname "$0")/xvfb-session.sh"
trap stop_session EXIT
start_xvfb
export QT_QPA_PLATFORM=xcb
"$@"
