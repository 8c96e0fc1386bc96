#!/usr/bin/env bash
# Times `numbrook calculate` as a whole process, next to a process that only loads math.js and one that starts the
# binary without calculating. Needs hyperfine and a build in BUILD (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
bin=$build/bin
for needed in "$bin/numbrook" "$bin/MathScriptLoad"; do
    [ -x "$needed" ] || { echo "Build first: $needed is missing" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is missing (tools/install-deps.sh installs it)" >&2; exit 1; }

# A home of its own, so that no rate cache of the user's is read: the seeds are used, as on a fresh machine.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data

hyperfine -N --warmup 3 --runs "${RUNS:-30}" --ignore-failure "$@" \
    --command-name "numbrook calculate \"20% of 5000\"" "$bin/numbrook calculate '20% of 5000'" \
    --command-name "math.js load alone" "$bin/MathScriptLoad" \
    --command-name "numbrook start-up (usage message)" "$bin/numbrook calculate"
