#!/usr/bin/env bash
# Times the quick calculator under Xvfb: from sending Ctrl+Alt+= to the popup on screen with its lines evaluated,
# through the real grab and a fresh session each time, over RUNS openings (default 20). Needs a build in BUILD
# (default: build-release), Xvfb and xdotool.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${BUILD:-build-release}/bin/QuickCalcBench
[ -x "$program" ] || { echo "Build first: $program is missing" >&2; exit 1; }
tools/under-xvfb.sh "$program"
