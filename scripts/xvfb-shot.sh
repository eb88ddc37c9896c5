#!/usr/bin/env bash
# Starts a program on a private Xvfb display with a window manager, waits for its window,
# screenshots the screen to FILE and stops everything. Usage: xvfb-shot.sh FILE PROGRAM [ARGS...]
set -euo pipefail
shot=$1
shift

display=""
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }

pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; }
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display
openbox >/dev/null 2>&1 &
pids+=($!)
"$@" >/dev/null 2>&1 &
pids+=($!)
xdotool search --sync --onlyvisible --name '^Glimt$' >/dev/null
sleep 2
import -window root "$shot"
echo "$shot"
