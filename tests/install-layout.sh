#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a packager ships: the programs, the engine's scripts
# with the licence texts of the libraries among them, the desktop entry, and a command that answers from there.
# Usage: install-layout.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

failed=0
expect_same() {
    if ! cmp -s "$1" "$prefix/$2"; then
        echo "install layout: $2 is missing or differs from $1"
        failed=1
    fi
}
for file in bin/numbrook libexec/numbrook-command libexec/numbrook-app share/numbrook/math.js share/numbrook/decimal.js \
    share/numbrook/bridge.js share/applications/numbrook.desktop; do
    if [ ! -s "$prefix/$file" ]; then
        echo "install layout: $file is missing"
        failed=1
    fi
done
expect_same "$source/node_modules/mathjs/LICENSE" share/numbrook/licences/math.js/LICENSE
expect_same "$source/node_modules/mathjs/NOTICE" share/numbrook/licences/math.js/NOTICE
expect_same "$source/node_modules/decimal.js/LICENCE.md" share/numbrook/licences/decimal.js/LICENCE.md
# The packages inside math.js's browser build, all MIT; two keep the text inside another file.
for package in complex.js fraction.js typed-function tiny-emitter @babel/runtime; do
    expect_same "$source/node_modules/$package/LICENSE" "share/numbrook/licences/$package/LICENSE"
done
expect_same "$source/node_modules/escape-latex/LICENSE.md" share/numbrook/licences/escape-latex/LICENSE.md
for package in seedrandom javascript-natural-sort; do
    if ! grep -q "MIT" "$prefix/share/numbrook/licences/$package/LICENSE" 2>/dev/null; then
        echo "install layout: the licence of $package is missing or does not name its terms"
        failed=1
    fi
done

# The installed command finds its scripts beside itself, away from the build tree.
answer=$(XDG_DATA_HOME="$prefix/data" XDG_CONFIG_HOME="$prefix/config" "$prefix/bin/numbrook" calculate "2 + 2") || true
if [ "$answer" != "4" ]; then
    echo "install layout: the installed command answered '$answer' to 2 + 2"
    failed=1
fi
exit $failed
