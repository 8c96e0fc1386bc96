#!/usr/bin/env bash
# Installs what is missing, checks the layers, that visible texts go through tr() and the format, builds (which lints
# the bridge script), runs every test headless and every benchmark once. Exits non-zero on any failure; says how long
# each part took.
set -euo pipefail
cd "$(dirname "$0")"

# Runs one part and says how long it took.
part() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    echo "test.sh: $name took $(((SECONDS - start) / 60)) m $(((SECONDS - start) % 60)) s"
}

part "installing" tools/install-deps.sh
part "the layer check" tools/check-layers.sh
part "the visible text check" tools/check-visible-text.sh
part "the format check" tools/check-format.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
part "the build" cmake --build build -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
part "the tests" ctest --test-dir build --output-on-failure -j"$(nproc)"
part "the benchmarks' smoke run" tools/bench-smoke.sh build
