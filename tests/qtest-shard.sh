#!/usr/bin/env bash
# Runs every COUNT-th test function of a QtTest executable, from the INDEX-th (counting from 1), so that one long test
# class spreads over several CTest entries that run side by side.
# Usage: qtest-shard.sh INDEX COUNT EXECUTABLE
set -euo pipefail
index=$1 count=$2 executable=$3
mapfile -t functions < <("$executable" -functions)
picked=()
for ((i = index - 1; i < ${#functions[@]}; i += count)); do
    picked+=("${functions[i]%()}")
done
if ((${#picked[@]} == 0)); then
    echo "FAILED: $executable has no test function for part $index of $count"
    exit 1
fi
exec "$executable" "${picked[@]}"
