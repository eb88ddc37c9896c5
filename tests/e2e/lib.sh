# Shared by the end-to-end tests: a private Xvfb display with a window manager, the real glimt,
# and screenshots read back as pixels. Source it; call e2e_start, then e2e_glimt BINARY.
set -euo pipefail

# shellcheck source=../../scripts/xvfb-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb-display.sh"

E2E_PIDS=()
E2E_DIR=$(mktemp -d /tmp/glimt-e2e.XXXXXX)

e2e_cleanup() {
    local status=$?
    kill "${E2E_PIDS[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
    # In the sanitizer build glimt stops at the first error it finds, and a pass that only reads
    # the screen afterwards could still look right: its own output decides too.
    if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$E2E_DIR/glimt.log" 2>/dev/null; then
        cat "$E2E_DIR/glimt.log" >&2
        echo "FAIL: glimt reported a sanitizer error" >&2
        status=1
    fi
    if [ "${E2E_KEEP:-0}" != 1 ]; then rm -rf "$E2E_DIR"; fi
    exit $status
}
trap e2e_cleanup EXIT

e2e_fail() {
    echo "FAIL: $*" >&2
    if [ -n "${DISPLAY:-}" ]; then
        import -window root "$E2E_DIR/failure.png" 2>/dev/null && echo "screen at failure: $E2E_DIR/failure.png" >&2
        E2E_KEEP=1
    fi
    exit 1
}

e2e_start() {
    xvfb_display_start "$E2E_DIR/xvfb.log" || e2e_fail "no X display could be started"
    E2E_PIDS+=("$XVFB_PID")
    openbox >"$E2E_DIR/openbox.log" 2>&1 &
    E2E_PIDS+=($!)
    sleep 0.5
    unset QT_QPA_PLATFORM
    export LANG=C.UTF-8
}

# Starts glimt and waits until its main window is on the screen; sets E2E_WINDOW.
e2e_glimt() {
    local program
    program=$(realpath "$1")
    shift
    (cd "$E2E_DIR" && exec "$program" "$@") >"$E2E_DIR/glimt.log" 2>&1 &
    E2E_GLIMT=$!
    E2E_PIDS+=($E2E_GLIMT)
    e2e_wait_window '^Glimt$'
    E2E_WINDOW=$E2E_FOUND
    xdotool windowactivate --sync "$E2E_WINDOW" 2>/dev/null || true
    sleep 0.5
}

# Waits for a visible window whose title matches the pattern; sets E2E_FOUND to its id.
e2e_wait_window() {
    local _
    E2E_FOUND=""
    for _ in $(seq 150); do
        E2E_FOUND=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 || true)
        [ -n "$E2E_FOUND" ] && return 0
        sleep 0.1
    done
    e2e_fail "no window named $1"
}

# Prints "X Y WIDTH HEIGHT" of a window's client area on the screen.
e2e_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# Clicks at a point of a window's client area.
e2e_click() {
    local x y w h
    read -r x y w h < <(e2e_geometry "$1")
    xdotool mousemove --sync $((x + $2)) $((y + $3)) click 1
    sleep 0.3
}

e2e_shot() {
    import -window root "$1"
}
