# Starts a private Xvfb display, shared by scripts/xvfb-shot.sh and the end-to-end tests. Source
# it, then: xvfb_display_start LOG_FILE [WIDTHxHEIGHT], the screen 1280x800 unless given. Xvfb
# picks a free display number itself (-displayfd) and writes it once it accepts connections, so
# that two starts at once cannot take the same number and nothing is polled. Sets DISPLAY and
# XVFB_PID; returns 1 when no display could be started.

xvfb_display_start() {
    local log=$1 screen=${2:-1280x800} fifo number=""
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/glimt-displayfd.XXXXXX")
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$fifo" >"$log" 2>&1 &
    XVFB_PID=$!
    # The read ends when Xvfb writes the number, or when it exits without one (end of file).
    read -r -t 30 number <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$number" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        return 1
    fi
    export DISPLAY=":$number"
}
