#!/usr/bin/env bash
# Fails, naming every file that differs from what clang-format makes of it under the root .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null 2>&1 || { echo "format: clang-format is not installed (tools/install-deps.sh installs it)" >&2; exit 1; }

unformatted=()
while IFS= read -r -d '' file; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(find CalcCore app bench tests tools -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if ((${#unformatted[@]})); then
    printf 'format: not as clang-format writes it: %s\n' "${unformatted[@]}" >&2
    echo "format: run clang-format -i on these files" >&2
    exit 1
fi
