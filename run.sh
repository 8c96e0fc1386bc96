#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the app.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUMBROOK_BUILD_TESTS=OFF -DNUMBROOK_BUILD_BENCH=OFF
cmake --build build-release -j"$(nproc)"
exec build-release/bin/numbrook "$@"
