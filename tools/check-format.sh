#!/usr/bin/env bash
# Fails, naming every file that differs from what clang-format makes of it under the root .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null 2>&1 || { echo "format: clang-format is not installed (tools/install-deps.sh installs it)" >&2; exit 1; }

# clang-format names each file it would change with "file:line:col: error: code should be clang-formatted".
mapfile -t unformatted < <(find CalcCore app bench tests tools -type f \( -name '*.cpp' -o -name '*.h' \) -print0 \
    | xargs -0 -P"$(nproc)" -n 16 clang-format --dry-run --Werror 2>&1 \
    | sed -nE 's/^(.+\.(cpp|h)):[0-9]+:[0-9]+: error: .*/\1/p' | sort -u)

if ((${#unformatted[@]})); then
    printf 'format: not as clang-format writes it: %s\n' "${unformatted[@]}" >&2
    echo "format: run clang-format -i on these files" >&2
    exit 1
fi
