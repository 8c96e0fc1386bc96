#!/usr/bin/env bash
# Installs whatever the build, the tests and the app need and this machine lacks (Debian 12, run as root).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config ccache git
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev libxkbcommon-dev
    libxcb1-dev libx11-xcb-dev
    libjavascriptcoregtk-4.1-dev libicu-dev libssl-dev libsqlite3-dev ca-certificates
    rapidjson-dev liburiparser-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    # Cantarell draws digits of different widths: the tests that answers line up run with it.
    xvfb xauth xdotool xclip sqlite3 fonts-dejavu-core fonts-cantarell poppler-utils
    hyperfine time clang-format
)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The engine's copies of math.js and decimal.js, and the linter of the bridge script, come from the npm packages
# pinned in package-lock.json.
if [ ! -f node_modules/mathjs/lib/browser/math.js ] || [ ! -f node_modules/decimal.js/decimal.js ] \
    || [ ! -f node_modules/eslint/bin/eslint.js ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund
fi
