#!/usr/bin/env bash
# Fails with the linter's own message when bridge.js, or one of its parts, is not valid script text or breaks a rule
# of eslint.config.js (an undefined or unused name, a var, a let never reassigned). Each part is a unit
# that reads alone, so each is checked by itself and the joined script once more. The build runs this whenever a
# part changes.
# Usage: check-bridge-script.sh [JOINED]   (JOINED: the script the build joined from the parts, before compacting it;
# default build/CalcCore/bridge-joined.js)
set -euo pipefail
cd "$(dirname "$0")/.."
parts=CalcCore/resources/bridge
joined=${1:-build/CalcCore/bridge-joined.js}
eslint=node_modules/eslint/bin/eslint.js

command -v node >/dev/null 2>&1 || { echo "bridge script: node is not installed (tools/install-deps.sh installs it)" >&2; exit 1; }
[ -f "$eslint" ] || { echo "bridge script: $eslint is missing (tools/install-deps.sh runs npm ci)" >&2; exit 1; }
[ -f "$joined" ] || { echo "bridge script: $joined is missing; build first" >&2; exit 1; }

failed=0
# The joined script is read from stdin, so that the config's rules apply wherever the build put it; its messages name
# it bridge.js.
node "$eslint" --max-warnings 0 "$parts" || failed=1
node "$eslint" --max-warnings 0 --stdin --stdin-filename bridge.js <"$joined" || failed=1
((failed == 0)) || { echo "bridge script: the linter found the problems above" >&2; exit 1; }
echo "bridge script: bridge.js and each of its parts read alone and pass the linter"
