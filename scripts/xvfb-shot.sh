#!/usr/bin/env bash
# Starts a program on a private Xvfb display with a window manager, waits for its window,
# screenshots the screen to FILE and stops everything. Usage: xvfb-shot.sh FILE PROGRAM [ARGS...]
set -euo pipefail
shot=$1
shift

# shellcheck source=xvfb-display.sh
source "$(dirname "$0")/xvfb-display.sh"

pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; }
trap cleanup EXIT

xvfb_display_start /dev/null || { echo "no X display could be started" >&2; exit 1; }
pids+=("$XVFB_PID")
openbox >/dev/null 2>&1 &
pids+=($!)
"$@" >/dev/null 2>&1 &
pids+=($!)
xdotool search --sync --onlyvisible --name '^Glimt$' >/dev/null
sleep 2
import -window root "$shot"
echo "$shot"
