#!/usr/bin/env bash
# Fails with node's own message when bridge.js, or one of its parts, is not valid script text.
# Usage: check-bridge-script.sh [JOINED]   (JOINED: the bridge.js that the build joined; default build/share/numbrook)
# The opening and closing parts only make sense together, so they are read as one frame; every part between them is
# read inside the function they open, starting on the part's own first line so that node's line numbers are its own.
set -euo pipefail
cd "$(dirname "$0")/.."
parts=CalcCore/resources/bridge
joined=${1:-build/share/numbrook/bridge.js}

command -v node >/dev/null 2>&1 || { echo "bridge script: node is not installed (tools/install-deps.sh installs it)" >&2; exit 1; }
[ -f "$joined" ] || { echo "bridge script: $joined is missing; build first" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

# Checks one file; on failure prints node's message with the scratch folder read as the parts' folder.
check() {
    if ! node --check "$1" 2>"$scratch/errors"; then
        sed "s|$scratch|$parts|g" "$scratch/errors" >&2
        echo "bridge script: $2 is not valid script text" >&2
        failed=1
    fi
}

check "$joined" "the joined $joined"

opening=$(find "$parts" -name '*.js' | sort | head -n 1)
closing=$(find "$parts" -name '*.js' | sort | tail -n 1)
cat "$opening" "$closing" >"$scratch/frame.js"
check "$scratch/frame.js" "the frame of $opening and $closing"

while IFS= read -r part; do
    [ "$part" = "$opening" ] || [ "$part" = "$closing" ] && continue
    { printf "(function () { 'use strict'; "; cat "$part"; printf '\n})();\n'; } >"$scratch/$(basename "$part")"
    check "$scratch/$(basename "$part")" "$part"
done < <(find "$parts" -name '*.js' | sort)

((failed == 0)) || exit 1
echo "bridge script: bridge.js and each of its parts read as valid script text"
