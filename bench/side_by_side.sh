#!/usr/bin/env bash
# Glimt beside other desktop editors (kwrite and mousepad; featherpad when asked), each given the
# same UTF-8 text of 10 MiB and 100 MiB (1 GiB when asked) and timed from outside the same way
# by bench/desktop_session on a virtual X display with a window manager: start until the text
# shows, memory once idle, select all + copy until another client has pasted the text whole, key
# presses at the end and in the middle (a go-to-line, or Glimt's scroll bar) until drawn, save
# until the file holds the text with the typed letters, and Glimt's Statistics. Beside each, the
# same program on a one-line file. Prints Markdown tables; every figure is a median of
# GLIMT_SIDE_RUNS (3) sessions, the slowest key the slowest of all.
# Usage: side_by_side.sh [SIZE_MIB...]   (10 100 by default); GLIMT_BUILD_DIR as for bench.sh;
# GLIMT_SIDE_PROGRAMS (glimt kwrite mousepad), GLIMT_SIDE_KEYS (21 a place), GLIMT_SIDE_BOUND
# (120 s for any one wait), GLIMT_SIDE_SHOTS (a folder: the screen at each timeout, as PPM).
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD

dir=${GLIMT_BUILD_DIR:-build}
runs=${GLIMT_SIDE_RUNS:-3}
keys=${GLIMT_SIDE_KEYS:-21}
bound=${GLIMT_SIDE_BOUND:-120}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 100)
read -r -a programs <<<"${GLIMT_SIDE_PROGRAMS:-glimt kwrite mousepad}"

load_start=$(cut -d ' ' -f 1-3 /proc/loadavg)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
missing=()
for p in "${programs[@]}" xvfb openbox; do
    [ "$p" = glimt ] && continue
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >&2
fi

cmake --preset default -B "$dir" >/dev/null
cmake --build "$dir" -j "${GLIMT_JOBS:-4}" --target glimt mixed_text desktop_session >/dev/null
session=$here/$dir/bench/desktop_session

work=$(mktemp -d)
. scripts/xvfb-display.sh
xvfb_display_start "$work/xvfb.log" || { echo "no X display could be started" >&2; exit 1; }
wm=""
trap 'kill $wm "$XVFB_PID" 2>/dev/null || true; rm -rf "$work"' EXIT
# A window manager gives the keyboard to each new window, dialogs included, as on a desktop.
openbox >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm" 2>/dev/null || { echo "the window manager ended: $(cat "$work/openbox.log")" >&2; exit 1; }
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    { echo "the window manager did not start within 30 s" >&2; exit 1; }

# A fresh home for every program: no settings, sessions or first-run questions of earlier runs.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export LANG=C.UTF-8 NO_AT_BRIDGE=1 QT_LOGGING_RULES='*=false'

for mib in "${sizes[@]}"; do
    "$dir/bench/mixed_text" $((mib * 1048576)) "$work/text-$mib.txt" utf8
done
# What a save cannot do without, from the same run: the file's bytes written anew and synchronised
# to the disk (dd's fdatasync), the median of three.
declare -A write_sync
for mib in "${sizes[@]}"; do
    times=()
    for _ in 1 2 3; do
        t0=$EPOCHREALTIME
        dd if="$work/text-$mib.txt" of="$work/write.txt" bs=4M conv=fdatasync status=none
        times+=("$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN {print b - a}')")
        rm -f "$work/write.txt"
    done
    write_sync[$mib]=$(printf '%s\n' "${times[@]}" | sort -g | sed -n 2p)
done
# The same text's first line, without its line break: the keys' baseline, typed at its start.
head -n 1 "$work/text-${sizes[0]}.txt" | tr -d '\r\n' >"$work/line.txt"

command_of() {
    case $1 in
    glimt) echo "$here/$dir/app/glimt" ;;
    featherpad) echo featherpad ;;
    mousepad) echo mousepad --disable-server ;;
    kwrite) echo kwrite ;;
    esac
}
# Each program's own keys: go to a line, save, Statistics ("|" waits for the screen to hold
# still). Glimt has no go-to-line and no save key: "Сохранить" is reached through the menu bar,
# and its dialog left with Escape saves to the file's own name.
goto_of() {
    case $1 in
    kwrite) echo ctrl+g ;;
    mousepad | featherpad) echo ctrl+l ;;
    esac
}
# Glimt has no go-to-line: the middle is reached as a user would, with a middle click on its
# scroll bar (a jump to that place) and a click in the text. Its editor fills the window's width
# below the menu bar, above the mode and "Выделить", its scroll bar 18 to 32 pixels from the
# window's right edge.
middle_of() {
    [ "$1" = glimt ] && echo -25,134,200,134
    true
}
save_of() {
    case $1 in
    glimt) echo "alt Down Down Return | Escape" ;;
    *) echo ctrl+s ;;
    esac
}
statistics_of() {
    [ "$1" = glimt ] && echo "alt Right Right Down | Return"
    true
}

declare -A value
events=()
# One session; its "name value" lines go into value[program,size,name] as a list over runs.
run_session() { # program size file [options...]
    local program=$1 size=$2 file=$3 name figure line
    shift 3
    rm -rf "$HOME" && mkdir -p "$HOME"
    cp "$file" "$work/doc.txt"
    # shellcheck disable=SC2046
    while IFS= read -r line; do
        name=${line%% *}
        figure=${line#* }
        case $name in
        timeout | error | abandoned)
            echo "$program, $size: $line" >&2
            events+=("$program, $size MiB: $line")
            ;;
        esac
        value[$program,$size,$name]+="${value[$program,$size,$name]:+ }${figure// /_}"
    done < <("$session" --bound "$bound" --original "$file" "$@" -- \
        $(command_of "$program") "$work/doc.txt" || true)
}

median() { tr ' ' '\n' | { grep -E '^[0-9.-]+$' || true; } | sort -g | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]}'; }
slowest() { tr ' ' '\n' | { grep -E '^[0-9.-]+$' || true; } | sort -g | tail -n 1; }

skipped=()
for program in "${programs[@]}"; do
    run_session "$program" line "$work/line.txt" --keys "$keys"
    chrome=$(median <<<"${value[$program,line,chrome]:-}")
    if [ -z "$chrome" ]; then
        skipped+=("$program: did not show a window that held still within $bound s")
        continue
    fi
    previous=""
    for mib in "${sizes[@]}"; do
        # A program that took more than the bound's share at a smaller size is not started on a
        # larger one: its start grows with the size.
        if [ -n "$previous" ]; then
            shown=$(median <<<"${value[$program,$previous,shown]:-}")
            if [ -z "$shown" ] || awk -v s="$shown" -v a="$previous" -v b="$mib" -v l="$bound" \
                'BEGIN {exit !(s * b / a > l)}'; then
                skipped+=("$program at $mib MiB: at $previous MiB it showed the text in ${shown:-more than $bound} s, so ${mib} MiB would take over the bound of $bound s")
                continue
            fi
        fi
        options=(--shown $((chrome + 3000)) --keys "$keys" --copy --save "$(save_of "$program")")
        [ -z "$(goto_of "$program")" ] || options+=(--goto "$(goto_of "$program")")
        [ -z "$(middle_of "$program")" ] || options+=(--middle "$(middle_of "$program")")
        [ -z "$(statistics_of "$program")" ] ||
            options+=(--statistics "$(statistics_of "$program")" --statistics-title Статистика)
        if [ -n "${GLIMT_SIDE_SHOTS:-}" ]; then
            mkdir -p "$GLIMT_SIDE_SHOTS/$program-$mib"
            options+=(--shots "$GLIMT_SIDE_SHOTS/$program-$mib")
        fi
        for run in $(seq "$runs"); do
            before=${#events[@]}
            run_session "$program" "$mib" "$work/text-$mib.txt" "${options[@]}"
            # A wait that timed out would time out again: the other sessions are not started.
            if [ ${#events[@]} -ne "$before" ] && [ "$run" -lt "$runs" ]; then
                skipped+=("$program at $mib MiB after $run of $runs sessions: a wait timed out (below)")
                break
            fi
        done
        previous=$mib
    done
done

# A figure of a program at a size: the median over the runs (the slowest for the slowest key);
# memory in bytes a character above the same program on the one-line file.
figure() { # program size name; nothing when a session did not give it
    figure_of "$@" || true
}
figure_of() {
    local list=${value[$1,$2,$3]:-}
    case $3 in
    *_slowest) slowest <<<"$list" ;;
    held_kib | peak_kib)
        local big small chars
        big=$(median <<<"$list")
        small=$(median <<<"${value[$1,line,$3]:-}")
        chars=$(median <<<"${value[$1,$2,characters]:-}")
        [ -n "$big" ] && [ -n "$small" ] && [ -n "$chars" ] &&
            awk -v b="$big" -v s="$small" -v c="$chars" 'BEGIN {printf "%.2f\n", (b - s) * 1024 / c}'
        ;;
    save_ratio)
        local save
        save=$(median <<<"${value[$1,$2,save]:-}")
        [ -z "$save" ] || awk -v s="$save" -v b="${write_sync[$2]}" 'BEGIN {printf "%.2f\n", s / b}'
        ;;
    held_mib | peak_mib)
        local kib
        kib=$(median <<<"${value[$1,$2,${3%_mib}_kib]:-}")
        [ -z "$kib" ] || awk -v k="$kib" 'BEGIN {printf "%.0f\n", k / 1024}'
        ;;
    key_end_above)
        local big small
        big=$(median <<<"${value[$1,$2,key_end_median]:-}")
        small=$(median <<<"${value[$1,line,key_end_median]:-}")
        [ -n "$big" ] && [ -n "$small" ] && awk -v b="$big" -v s="$small" 'BEGIN {printf "%.5f\n", b - s}'
        ;;
    *) median <<<"$list" ;;
    esac
}
shows() { # figure unit
    if [ -z "$1" ]; then
        echo "—"
    elif [ "$2" = s ]; then
        awk -v v="$1" 'BEGIN {if (v < 0.1) printf "%.2f ms\n", v * 1000; else printf "%.3g s\n", v}'
    elif [ "$2" = × ]; then
        echo "$1×"
    else
        echo "$1 $2"
    fi
}
glimt_first=""
[ "${programs[0]}" = glimt ] && glimt_first=1
rows=(
    "shown|s|Start to the text shown"
    "idle|s|Start to idle (loaded, nothing running)"
    "select|s|Select all (Ctrl+A), to drawn"
    "copy_owner|s|Copy (Ctrl+C), to the clipboard taken"
    "copy_whole|s|Copy, to the text pasted whole by another client"
    "key_end_median|s|Key at the end, median of $keys"
    "key_end_slowest|s|Key at the end, slowest"
    "key_end_above|s|Key at the end, median above the one-line file"
    "key_middle_median|s|Key in the middle (go-to-line; Glimt: its scroll bar), median of $keys"
    "key_middle_slowest|s|Key in the middle, slowest"
    "save|s|Save, to the file written with the typed letters"
    "save_ratio|×|Save, to write + fdatasync of the same bytes (below)"
    "statistics|s|Statistics, to the window drawn"
    "held_kib|B/char|Memory held once idle, above the one-line file"
    "peak_kib|B/char|Peak memory over the session, above the one-line file"
    "held_mib|MiB|Memory held once idle"
    "peak_mib|MiB|Peak memory over the session"
)
echo "Run $(date -u '+%Y-%m-%d %H:%M') UTC, commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown),"
echo "load average $load_start at the start, $(cut -d ' ' -f 1-3 /proc/loadavg) at the end, on $(nproc) processors ($(grep -m 1 'model name' /proc/cpuinfo | cut -d : -f 2 | sed 's/^ //'))."
echo "Median of $runs sessions a program and size; keys $keys a place; any one wait bounded at $bound s;"
echo "the ratios are each peer's figure to Glimt's (above 1: Glimt takes less)."
for mib in "${sizes[@]}"; do
    echo
    chars=$(median <<<"${value[${programs[0]},$mib,characters]:-}")
    echo "**$mib MiB** (UTF-8, $(stat -c %s "$work/text-$mib.txt") bytes, ${chars:-?} characters)"
    echo
    header="| Operation |"
    rule="|---|"
    for program in "${programs[@]}"; do header+=" $program |"; rule+="---|"; done
    if [ -n "$glimt_first" ]; then
        for program in "${programs[@]:1}"; do header+=" $program / glimt |"; rule+="---|"; done
    fi
    echo "$header"
    echo "$rule"
    for row in "${rows[@]}"; do
        IFS='|' read -r name unit label <<<"$row"
        line="| $label |"
        any=""
        for program in "${programs[@]}"; do
            f=$(figure "$program" "$mib" "$name")
            [ -z "$f" ] || any=1
            line+=" $(shows "$f" "$unit") |"
        done
        [ -n "$any" ] || continue
        if [ -n "$glimt_first" ]; then
            g=$(figure glimt "$mib" "$name")
            for program in "${programs[@]:1}"; do
                f=$(figure "$program" "$mib" "$name")
                if [ -n "$f" ] && [ -n "$g" ] && awk -v g="$g" 'BEGIN {exit !(g > 0)}'; then
                    line+=" $(awk -v f="$f" -v g="$g" 'BEGIN {printf "%.2f×", f / g}') |"
                else
                    line+=" — |"
                fi
            done
        fi
        echo "$line"
    done
    line="| Baseline of the save: write + fdatasync of the file's bytes | $(shows "${write_sync[$mib]}" s) |"
    for program in "${programs[@]:1}"; do line+=" |"; done
    if [ -n "$glimt_first" ]; then
        for program in "${programs[@]:1}"; do line+=" |"; done
    fi
    echo "$line"
    line="| Copy and save checked |"
    for program in "${programs[@]}"; do
        line+=" copy: $(tr ' ' '\n' <<<"${value[$program,$mib,copy_check]:-none}" | sort -u | tr '\n' ' ' | tr _ ' ')"
        line+="; save: $(tr ' ' '\n' <<<"${value[$program,$mib,save_check]:-none}" | sort -u | tr '\n' ' ' | tr _ ' ')|"
    done
    echo "$line"
done
echo
echo "Baseline, each program on its one-line file: key at its start median (slowest):"
for program in "${programs[@]}"; do
    echo "- $program: $(shows "$(figure "$program" line key_end_median)" s) ($(shows "$(figure "$program" line key_end_slowest)" s)), held $(median <<<"${value[$program,line,held_kib]:-}") KiB"
done
echo "Not measured: Statistics in the other programs (they have no such command)."
for s in "${skipped[@]}"; do echo "Skipped: $s"; done
for e in "${events[@]}"; do echo "In a session: $e"; done
