#!/bin/bash
# kill_sweep.sh SAVE-LOOP GLIMT-CHECK [syscalls|saves|random|all]
# Kills saves with SIGKILL and checks that every file holds its old or its new text whole.
#   syscalls: a save (replacing, and in place) and a glimt-check --fix, each killed at every
#             system call it makes in turn, by strace's fault injection (saves: the two saves
#             alone);
#   random:   60 runs of repeated saves of 16 MiB and 40 runs of --fix -r -j4 over 12,000 files,
#             each killed after a random delay.
# Prints the figures; exits 1 on any file that is neither text whole.
set -u
loop=$1 check=$2 what=${3:-all}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/state
mkdir -p "$work/state" "$work/d"
torn=0

# Is file $1 exactly one of the texts $2, $3?
whole() { cmp -s "$1" "$2" || cmp -s "$1" "$3"; }

sweep_syscalls() { # name, file, old, new, command...
    local name=$1 file=$2 old=$3 new=$4
    shift 4
    if ! command -v strace > /dev/null; then
        echo "SKIP syscall sweep: strace is not installed"
        return
    fi
    cp "$old" "$file"
    [ -n "${LINKED:-}" ] && ln -f "$file" "$file.second"
    strace -f -qq -o "$work/trace" "$@" > /dev/null 2> "$work/trace.err"
    # Each system call by name with the number of times the save made it.
    local calls
    calls=$(sed -E 's/^[0-9]+ +//; s/^([a-z0-9_]+)\(.*/\1/; t; d' "$work/trace" | sort | uniq -c)
    if [ -z "$calls" ]; then
        # A container that forbids tracing: said, not counted as a pass of the sweep.
        echo "SKIP $name: strace could not trace here ($(head -c 200 "$work/trace.err"))"
        return
    fi
    local runs=0 olds=0 news=0 bad=0 left=0 copies=0
    while read -r count call; do
        for ((k = 1; k <= count; k++)); do
            cp "$old" "$file"
            [ -n "${LINKED:-}" ] && ln -f "$file" "$file.second"
            (strace -f -qq -o /dev/null -e trace="$call" -e inject="$call":signal=KILL:when=$k \
                "$@" > /dev/null 2>&1) 2> /dev/null
            runs=$((runs + 1))
            if cmp -s "$file" "$old"; then
                olds=$((olds + 1))
            elif cmp -s "$file" "$new"; then
                news=$((news + 1))
            elif [ -n "${LINKED:-}" ] && for c in "$work"/state/glimt/recovery/*; do
                cmp -s "$c" "$old" && break; false; done; then
                # Cut short in place: the old text is whole in the recovery copy.
                copies=$((copies + 1))
            else
                bad=$((bad + 1))
                echo "TORN: $name killed at $call #$k"
            fi
            left=$((left + $(find "$(dirname "$file")" -maxdepth 1 -name '.glimt-*' | wc -l)))
            find "$(dirname "$file")" -maxdepth 1 -name '.glimt-*' -delete
            rm -f "$work"/state/glimt/recovery/*
        done
    done <<< "$calls"
    echo "$name: $runs kills at each system call in turn: old text whole $olds, new text whole $news, cut short with the old text whole in the recovery copy $copies, torn $bad; hidden temporary files left $left"
    torn=$((torn + bad))
}

if [ "$what" = syscalls ] || [ "$what" = saves ] || [ "$what" = all ]; then
    printf 'old text\r\n%.0s' {1..200} > "$work/old"
    printf 'new text, longer than the old\r\n%.0s' {1..300} > "$work/new"
    sweep_syscalls "save by replacing" "$work/d/doc.txt" "$work/old" "$work/new" \
        "$loop" "$work/d/doc.txt" "$work/new" "$work/new" 1
    LINKED=1 sweep_syscalls "save in place (a second hard link)" "$work/d/doc.txt" "$work/old" \
        "$work/new" "$loop" "$work/d/doc.txt" "$work/new" "$work/new" 1
    rm -f "$work/d/doc.txt.second"
fi

if [ "$what" = syscalls ] || [ "$what" = all ]; then
    printf 'Я пью мoлоко c утра.\n%.0s' {1..100} > "$work/mixed"
    # The new text is what a run that nobody kills makes of it.
    cp "$work/mixed" "$work/fixed"
    "$check" --fix --fix-words "$work/fixed" > /dev/null 2>&1
    if cmp -s "$work/mixed" "$work/fixed"; then
        echo "glimt-check --fix changed nothing in the sweep's text"
        exit 1
    fi
    sweep_syscalls "glimt-check --fix" "$work/d/doc.txt" "$work/mixed" "$work/fixed" \
        "$check" --fix --fix-words "$work/d/doc.txt"
fi

if [ "$what" = random ] || [ "$what" = all ]; then
    head -c $((16 << 20)) /dev/zero | tr '\0' 'a' > "$work/a"
    head -c $((16 << 20)) /dev/zero | tr '\0' 'b' > "$work/b"
    cp "$work/a" "$work/d/big.txt"
    olds=0 news=0 bad=0
    for ((run = 0; run < 60; run++)); do
        "$loop" "$work/d/big.txt" "$work/a" "$work/b" 1000 2> /dev/null &
        pid=$!
        sleep "0.$((RANDOM % 400 + 20))"
        kill -9 $pid 2> /dev/null
        wait $pid 2> /dev/null
        if cmp -s "$work/d/big.txt" "$work/a"; then olds=$((olds + 1))
        elif cmp -s "$work/d/big.txt" "$work/b"; then news=$((news + 1))
        else bad=$((bad + 1)); echo "TORN: random kill $run"; fi
        find "$work/d" -maxdepth 1 -name '.glimt-*' -delete
    done
    echo "saves of 16 MiB, 60 random kill -9: text A whole $olds, text B whole $news, torn $bad"
    torn=$((torn + bad))

    # In place (a second name): a kill in the middle of the write may leave the file cut short,
    # and then the recovery copy holds the text it had before, whole.
    cp "$work/a" "$work/d/big.txt"
    ln -f "$work/d/big.txt" "$work/d/big.second"
    olds=0 news=0 copies=0 bad=0
    for ((run = 0; run < 30; run++)); do
        before=$work/before
        cp "$work/d/big.txt" "$before"
        rm -f "$work"/state/glimt/recovery/*
        "$loop" "$work/d/big.txt" "$work/a" "$work/b" 1000 2> /dev/null &
        pid=$!
        sleep "0.$((RANDOM % 400 + 20))"
        kill -9 $pid 2> /dev/null
        wait $pid 2> /dev/null
        if whole "$work/d/big.txt" "$work/a" "$work/b"; then
            if cmp -s "$work/d/big.txt" "$work/a"; then olds=$((olds + 1)); else news=$((news + 1)); fi
        elif for c in "$work"/state/glimt/recovery/*; do
            whole "$c" "$work/a" "$work/b" && break; false; done; then
            copies=$((copies + 1))
            cp "$work/a" "$work/d/big.txt"
        else
            bad=$((bad + 1)); echo "TORN: random in-place kill $run"
            cp "$work/a" "$work/d/big.txt"
        fi
    done
    echo "saves of 16 MiB in place, 30 random kill -9: text A whole $olds, text B whole $news, cut short with a whole text in the recovery copy $copies, torn $bad"
    torn=$((torn + bad))

    mkdir -p "$work/tree"
    for ((i = 0; i < 12000; i++)); do
        printf 'Я пью мoлоко c утра %d.\n' $i > "$work/tree/f$((i % 100))_$i.txt"
    done
    bad=0 fixedTotal=0
    for ((run = 0; run < 40; run++)); do
        "$check" --fix -r -j4 "$work/tree" > /dev/null 2>&1 &
        pid=$!
        # From the start-up, through the walk, into the thick of the fixes.
        ms=$((RANDOM % 2500 + 100))
        sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
        kill -9 $pid 2> /dev/null
        wait $pid 2> /dev/null
        find "$work/tree" -name '.glimt-*' -delete
        # Every file: the mixed text or the fixed one, whole.
        read -r n fixedTotal < <(python3 - "$work/tree" << 'PY'
import os, re, sys
whole = re.compile(r"Я пью м[oо]локо [cс] утра (\d+)\.\n")
torn = fixed = 0
for name in os.listdir(sys.argv[1]):
    text = open(os.path.join(sys.argv[1], name), encoding="utf-8", errors="replace").read()
    m = whole.fullmatch(text)
    if not m or name != "f%d_%s.txt" % (int(m.group(1)) % 100, m.group(1)):
        torn += 1
    elif "молоко" in text:
        fixed += 1
print(torn, fixed)
PY
        )
        bad=$((bad + n))
    done
    echo "glimt-check --fix -r -j4 over 12000 files, 40 random kill -9: torn $bad, fixed by the end $fixedTotal"
    torn=$((torn + bad))
fi
[ "$torn" -eq 0 ]
