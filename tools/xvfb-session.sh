# Sourced by the scripts that run the app under an X server of their own.
# require_tools TOOL...: exits 77 (skipped, for CTest) when one of them is not installed.
# fresh_home: a new empty home with its own data, settings and runtime folders (sets $home).
# start_xvfb [SCREEN [OPTION...]]: an Xvfb on a free display, with any further options of its own (sets $xvfb and
# exports DISPLAY).
# fail MESSAGE: says the step failed, with the app's log when the script kept one, and exits 1.
# eventually COMMAND...: runs COMMAND until it succeeds, for at most 15 s; returns 1 when it never did.
# shown_window SEARCH...: prints the first visible window `xdotool search` finds with SEARCH, once there is one (at
# most 20 s); returns 1 when none came.
# stop_session: ends the app the script started ($app, when set), the server, and removes the home; call it from
# the script's exit trap.

home=
xvfb=
app=

require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIPPED: $tool is not installed (tools/install-deps.sh installs it)"
            exit 77
        fi
    done
}

fresh_home() {
    home=$(mktemp -d)
    export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

start_xvfb() {
    # Xvfb picks a free display and writes its number to the descriptor it is given.
    exec 3<> <(:)
    Xvfb -displayfd 3 -screen 0 "${1:-1280x900x24}" "${@:2}" -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    local number
    read -r -t 10 number <&3 || { echo "FAILED: Xvfb did not start"; exit 1; }
    export DISPLAY=:$number
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_SESSION_TYPE
}

stop_session() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    [ -n "$home" ] && rm -rf "$home" || true
}

fail() {
    echo "FAILED: $*"
    [ -n "$home" ] && [ -f "$home/app.log" ] && cat "$home/app.log"
    exit 1
}

eventually() {
    local deadline=$((SECONDS + 15))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# xdotool's own --sync looks only every half second, which an app start-up mostly spends waiting.
shown_window() {
    local deadline=$((SECONDS + 20)) found
    until found=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n 1) && [ -n "$found" ]; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
    echo "$found"
}
