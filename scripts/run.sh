#!/usr/bin/env bash
# Builds Glimt and starts it. Without a display it starts the window on a virtual X display and
# writes a screenshot of it instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
bash scripts/build.sh release >/dev/null

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/app/glimt
fi

shot="$PWD/build/glimt-screenshot.png"
echo "No display here: starting Glimt on a virtual X display (Xvfb); the screenshot goes to $shot"
exec bash scripts/xvfb-shot.sh "$shot" build/app/glimt
