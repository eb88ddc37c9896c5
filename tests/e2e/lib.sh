# Shared by the end-to-end tests: a private Xvfb display with a window manager, the real glimt,
# and screenshots read back as pixels. Source it; call e2e_start, then e2e_glimt BINARY.
#
# Nothing here waits a fixed time for something to happen: every wait polls for the condition
# itself, with a bound, so that a busy machine makes a test slower but not wrong.
set -euo pipefail

# shellcheck source=../../scripts/xvfb-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb-display.sh"

E2E_PIDS=()
E2E_DIR=$(mktemp -d /tmp/glimt-e2e.XXXXXX)
E2E_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# How long any one condition may take to come true, in seconds.
E2E_PATIENCE=${E2E_PATIENCE:-30}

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

# Runs a command every tenth of a second until it succeeds; fails the test with the message when
# it has not within E2E_PATIENCE seconds. Usage: e2e_until MESSAGE COMMAND [ARGS...]
e2e_until() {
    local message=$1
    shift
    local deadline=$((SECONDS + E2E_PATIENCE))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || e2e_fail "$message"
        sleep 0.1
    done
}

e2e_wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# SCREEN is WIDTHxHEIGHT, 1280x800 unless given.
e2e_start() {
    xvfb_display_start "$E2E_DIR/xvfb.log" "${1:-1280x800}" || e2e_fail "no X display could be started"
    E2E_PIDS+=("$XVFB_PID")
    e2e_until "the X display takes no connections" xdpyinfo -display "$DISPLAY" >/dev/null 2>&1
    # On a loaded machine openbox was seen to give up at once on a display that had just
    # answered ("Failed to open the display"): it is started again while it has not lasted.
    local attempt wm
    for attempt in 1 2 3; do
        openbox >>"$E2E_DIR/openbox.log" 2>&1 &
        wm=$!
        E2E_PIDS+=($wm)
        wm_up() { e2e_wm_running || ! kill -0 "$wm" 2>/dev/null; }
        e2e_until "the window manager did not start" wm_up
        e2e_wm_running && break
    done
    e2e_wm_running || e2e_fail "the window manager did not start: $(cat "$E2E_DIR/openbox.log")"
    # A Russian layout beside the US one, as a Russian user's keyboard has: xdotool then finds
    # every Cyrillic letter on a real key of the second group, instead of remapping a spare key
    # for each new letter, which a busy application could read after the mapping changed back.
    setxkbmap -layout us,ru || e2e_fail "no Russian keyboard layout"
    setxkbmap -query | grep -q '^layout: *us,ru$' || e2e_fail "the keyboard layout is not us,ru"
    unset QT_QPA_PLATFORM
    export LANG=C.UTF-8
}

# A private session bus with the desktop's accessibility bus on it, as a screen reader finds it;
# the programs started afterwards speak AT-SPI there.
e2e_atspi_start() {
    local address pid
    { read -r address; read -r pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1) ||
        e2e_fail "no session bus could be started"
    E2E_PIDS+=("$pid")
    export DBUS_SESSION_BUS_ADDRESS=$address
    /usr/libexec/at-spi-bus-launcher --launch-immediately >>"$E2E_DIR/atspi.log" 2>&1 &
    E2E_PIDS+=($!)
    bus_up() { gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress >/dev/null 2>&1; }
    e2e_until "the accessibility bus did not start" bus_up
}

# Locks the keyboard's group: 0 the US layout, 1 the Russian one.
e2e_group() {
    python3 - "$1" <<'EOF'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(x11.XOpenDisplay(None))
if not display:
    sys.exit("no display")
USE_CORE_KBD = 0x100
if not x11.XkbLockGroup(display, ctypes.c_uint(USE_CORE_KBD), ctypes.c_uint(int(sys.argv[1]))):
    sys.exit("the group could not be locked")
x11.XSync(display, 0)
x11.XCloseDisplay(display)
EOF
}

# Types Cyrillic text on the Russian group and switches back to the US one.
e2e_type_russian() {
    e2e_group 1
    xdotool type --delay 30 "$1"
    e2e_group 0
}

e2e_is_active() {
    [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$1" ]
}

# Waits until the window is the active one, the one the keyboard goes to.
e2e_activate() {
    xdotool windowactivate "$1" 2>/dev/null || true
    local deadline=$((SECONDS + E2E_PATIENCE))
    until e2e_is_active "$1"; do
        [ "$SECONDS" -lt "$deadline" ] || e2e_fail "window $1 did not become active"
        sleep 0.1
        e2e_is_active "$1" || xdotool windowactivate "$1" 2>/dev/null || true
    done
}

e2e_framed() {
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= '
}

# Starts glimt and waits until its main window is on the screen, framed and active (only framed
# with E2E_NO_ACTIVATE=1); sets E2E_WINDOW.
e2e_glimt() {
    local program
    program=$(realpath "$1")
    shift
    (cd "$E2E_DIR" && exec "$program" "$@") >"$E2E_DIR/glimt.log" 2>&1 &
    E2E_GLIMT=$!
    E2E_PIDS+=($E2E_GLIMT)
    e2e_until "no main window named Glimt" e2e_find_main_window
    E2E_WINDOW=$E2E_FOUND
    e2e_until "the main window was never framed" e2e_framed "$E2E_WINDOW"
    # Unless something of the program's own is to take the keyboard from it at once.
    [ "${E2E_NO_ACTIVATE:-0}" = 1 ] || e2e_activate "$E2E_WINDOW"
}

e2e_find_window() {
    E2E_FOUND=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 || true)
    [ -n "$E2E_FOUND" ]
}

# The window manager's kind of a window: normal, dialog, ...
e2e_window_type() {
    xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -oP '_NET_WM_WINDOW_TYPE_\K\w+' | head -n 1 |
        tr '[:upper:]' '[:lower:]'
}

# Glimt's main window, a normal window, where the error box is a dialog of the same title.
e2e_find_main_window() {
    local id
    E2E_FOUND=""
    for id in $(xdotool search --onlyvisible --name '^Glimt$' 2>/dev/null || true); do
        if [ "$(e2e_window_type "$id")" = normal ]; then
            E2E_FOUND=$id
            return 0
        fi
    done
    return 1
}

# Waits for a visible window whose title matches the pattern; sets E2E_FOUND to its id.
e2e_wait_window() {
    E2E_FOUND=""
    e2e_until "no window named $1" e2e_find_window "$1"
}

# Waits for a window of that title and for it to have the keyboard; sets E2E_FOUND.
e2e_wait_active() {
    e2e_wait_window "$1"
    local found=$E2E_FOUND
    e2e_until "the window named $1 never became active" e2e_is_active "$found"
    E2E_FOUND=$found
}

e2e_window_gone() {
    ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}

e2e_wait_gone() {
    e2e_until "the window named $1 stayed up" e2e_window_gone "$1"
}

e2e_process_gone() {
    ! kill -0 "$1" 2>/dev/null
}

# Prints "X Y WIDTH HEIGHT" of a window's client area on the screen.
e2e_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# Prints "LEFT RIGHT TOP BOTTOM", the window manager's frame around a window.
e2e_frame() {
    xprop -id "$1" _NET_FRAME_EXTENTS | grep -oP '= \K.*' | tr -d ,
}

# Clicks at a point of a window's client area.
e2e_click() {
    local x y w h
    read -r x y w h < <(e2e_geometry "$1")
    e2e_pointer_to $((x + $2)) $((y + $3))
    xdotool click 1
}

# Moves the pointer to a point of the screen and waits until it is there. xdotool's own --sync
# waits for a motion that never comes when the pointer is there already.
e2e_pointer_to() {
    local at
    at=$(xdotool getmouselocation | grep -oP 'x:\K\d+ y:\d+' | tr -d 'y:')
    [ "$at" = "$1 $2" ] || xdotool mousemove --sync "$1" "$2"
}

e2e_shot() {
    import -window root "$1"
}

# Screenshots the screen and prints pixels.py's summary of a region of it: X Y WIDTH HEIGHT.
e2e_pixels() {
    e2e_shot "$E2E_DIR/shot.png"
    python3 "$E2E_HERE/pixels.py" "$E2E_DIR/shot.png" "$@"
}

# The lines of text the main window's editor shows, counted on the screen.
e2e_editor_lines() {
    local wx wy ww wh
    read -r wx wy ww wh < <(e2e_geometry "$E2E_WINDOW")
    e2e_pixels $((wx + 5)) $((wy + 25)) 420 180 | grep -oP 'dark_rows=\K\S+' | tr , '\n' | grep -c . || true
}
e2e_shows_lines() { [ "$(e2e_editor_lines)" -eq "$1" ]; }

# Opens "Файл" by its title in the menu bar and walks down to the entry: e2e_file_menu N (1
# "Открыть", 2 "Сохранить", 3 "Сохранить как ...").
e2e_file_menu() {
    e2e_activate "$E2E_WINDOW"
    e2e_click "$E2E_WINDOW" 25 8
    local i
    for ((i = 0; i < $1; i++)); do xdotool key Down; done
    xdotool key Return
}

# Into the main window's empty editor, a line of only Latin look-alikes and one of only their
# Cyrillic twins; then "Выделить" pressed from the keyboard in mode Eng and in mode Rus, and the
# colours read back from the screen: red on the Latin line alone in Eng, blue on the Cyrillic
# line alone in Rus. E2E_TYPED, E2E_ENG and E2E_RUS hold the summaries of the editor's text area
# before the first pass and after each. Usage: e2e_colours_both_ways DELAY (xdotool's, in ms,
# between the Latin keys).
e2e_colours_both_ways() {
    xdotool type --delay "$1" "AaBCcEeHKkMOoPpTXxy"
    xdotool key Return
    e2e_type_russian "АаВСсЕеНКкМОоРрТХхУу"
    local wx wy ww wh
    read -r wx wy ww wh < <(e2e_geometry "$E2E_WINDOW")
    # The editor's text area, below the menu bar.
    local region=("$((wx + 5))" "$((wy + 25))" 420 60)
    # Both lines are there once dark rows reach some 20 rows below the first line's.
    e2e_both_lines_shown() {
        E2E_TYPED=$(e2e_pixels "${region[@]}")
        [ "$(grep -oP 'dark=\d+-\K\d+' <<<"$E2E_TYPED" || echo 0)" -gt 25 ] &&
            [[ $E2E_TYPED != *dark=none* ]]
    }
    e2e_until "the Cyrillic line did not arrive" e2e_both_lines_shown
    grep -q "red=none" <<<"$E2E_TYPED" || e2e_fail "red before any pass"
    e2e_region_coloured() {
        E2E_SEEN=$(e2e_pixels "${region[@]}")
        [[ $E2E_SEEN != *"$1=none"* ]]
    }
    # Tab walks from the editor to "Выделить"; Enter presses the button that has the focus.
    xdotool key Tab Return
    e2e_until "no red after the pass in mode Eng" e2e_region_coloured red
    E2E_ENG=$E2E_SEEN
    grep -q "blue=none" <<<"$E2E_ENG" || e2e_fail "blue in mode Eng"
    # Every red row belongs to the first line: the Cyrillic line below stays uncoloured.
    local red_last dark_last blue_first
    red_last=$(grep -oP 'red=\d+-\K\d+' <<<"$E2E_ENG")
    dark_last=$(grep -oP 'dark=\d+-\K\d+' <<<"$E2E_ENG")
    [ "$red_last" -lt $((dark_last - 10)) ] ||
        e2e_fail "red reaches the Cyrillic line ($red_last vs $dark_last)"
    # Tab on to the checked mode button, the arrow checks "Rus", Shift+Tab back to "Выделить",
    # and the keypad's Enter presses it.
    xdotool key Tab Right shift+Tab KP_Enter
    e2e_until "no blue after the pass in mode Rus" e2e_region_coloured blue
    E2E_RUS=$E2E_SEEN
    blue_first=$(grep -oP 'blue=\K\d+' <<<"$E2E_RUS")
    red_last=$(grep -oP 'red=\d+-\K\d+' <<<"$E2E_RUS")
    [ "$blue_first" -gt "$red_last" ] || e2e_fail "blue on the Latin line ($blue_first vs $red_last)"
}
