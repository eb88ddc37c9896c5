#!/usr/bin/env bash
# Glimt beside three other desktop editors, each started with the same UTF-8 text of 10 MiB and
# of 100 MiB (1 GiB when asked), timed from the launch until
# the window's pixels show the text, read from outside every 5 ms (bench/screen_probe) the same
# way for all four: first each program is started on an empty file until its window holds still,
# which gives the dark pixels of its own window without text; "shown" is then that many and a
# screenful of text more. Installs the three peers itself (Debian: featherpad, mousepad, kwrite);
# the tests never need them. Prints a Markdown table; the runs per row are GLIMT_SIDE_RUNS (3).
# Usage: side_by_side.sh [SIZE_MIB...]   (10 100 by default); GLIMT_BUILD_DIR as for bench.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD

dir=${GLIMT_BUILD_DIR:-build}
runs=${GLIMT_SIDE_RUNS:-3}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 100)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
peers=(featherpad mousepad kwrite)
missing=()
for p in "${peers[@]}" xvfb; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >&2
fi

cmake --preset default -B "$dir" >/dev/null
cmake --build "$dir" -j "${GLIMT_JOBS:-6}" --target glimt mixed_text screen_probe >/dev/null

work=$(mktemp -d)
. scripts/xvfb-display.sh
xvfb_display_start "$work/xvfb.log" || { echo "no X display could be started" >&2; exit 1; }
trap 'kill "$XVFB_PID" 2>/dev/null || true; rm -rf "$work"' EXIT

# A fresh home for every program: no settings, sessions or first-run questions of earlier runs.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export LANG=C.UTF-8 NO_AT_BRIDGE=1 QT_LOGGING_RULES='*=false'

: >"$work/empty.txt"
for mib in "${sizes[@]}"; do
    "$dir/bench/mixed_text" $((mib * 1048576)) "$work/text-$mib-utf8.txt" utf8
done

command_of() { # program file
    case $1 in
    glimt) echo "$here/$dir/app/glimt" ;;
    featherpad) echo featherpad ;;
    mousepad) echo mousepad --disable-server ;;
    kwrite) echo kwrite ;;
    esac
}
file_of() { # program size
    echo "$work/text-$2-utf8.txt"
}

# A screenful of text, beyond what the program's window draws on its own.
text_pixels=3000
read -r -a programs <<<"${GLIMT_SIDE_PROGRAMS:-glimt featherpad mousepad kwrite}"
echo "| Program | Size | Start to text shown (median of $runs) | Runs |"
echo "|---|---|---|---|"
for program in "${programs[@]}"; do
    rm -rf "$HOME" && mkdir -p "$HOME"
    # shellcheck disable=SC2046
    chrome=$("$dir/bench/screen_probe" settle -- $(command_of "$program") "$work/empty.txt") || {
        echo "| $program | | did not show a window | |"
        continue
    }
    for mib in "${sizes[@]}"; do
        times=()
        for _ in $(seq "$runs"); do
            rm -rf "$HOME" && mkdir -p "$HOME"
            # shellcheck disable=SC2046
            t=$("$dir/bench/screen_probe" shown $((chrome + text_pixels)) -- \
                $(command_of "$program") "$(file_of "$program" "$mib")") || t=timeout
            times+=("$t")
        done
        median=$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")
        echo "| $program | $mib MiB | $median s | ${times[*]} |"
    done
done
