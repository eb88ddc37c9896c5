#!/usr/bin/env bash
# Runs every libFuzzer target in build-fuzz/ for a fixed number of inputs, starting from its seeds
# in fuzz/corpus/<name>/, so that each one keeps building and its checks keep holding. A finding
# fails the run and leaves the input in the printed folder. Longer runs go by hand, e.g.
#     build-fuzz/fuzz/roundtrip_fuzzer -max_total_time=600 work-folder fuzz/corpus/roundtrip
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${GLIMT_FUZZ_RUNS:-20000}
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan-qt.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for name in jpeg cp1251 wordcount roundtrip highlight fastpass document words textdocument textload lsp; do
    fuzzer="build-fuzz/fuzz/${name}_fuzzer"
    # The fast pass is checked against the walk over every character of texts up to 40,000
    # characters long, some twenty inputs a second: a tenth of the inputs keeps it near the others.
    n=$runs
    [ "$name" = fastpass ] && n=$((runs / 10))
    # The document target builds texts of many chunks and checks them whole: some thirty a second.
    [ "$name" = textdocument ] && n=$((runs / 10))
    # The load target repeats its input up to some 300 KB and reads it twice: a fifth.
    [ "$name" = textload ] && n=$((runs / 5))
    # The language server: every edit checked against a document read afresh, some 500 a second.
    [ "$name" = lsp ] && n=$((runs / 4))
    # New inputs go to a scratch folder: the seeds in the repository stay as they are.
    mkdir -p "$work/$name"
    if "$fuzzer" -runs="$n" -seed=1 -artifact_prefix="$work/$name-" "$work/$name" \
        "fuzz/corpus/$name" >"$work/$name.log" 2>&1; then
        echo "fuzz $name: $(grep -o 'Done [0-9]* runs' "$work/$name.log")"
    else
        cat "$work/$name.log" >&2
        kept="${TMPDIR:-/tmp}/glimt-fuzz-$name"
        rm -rf "$kept" && mkdir -p "$kept" && cp "$work/$name"-* "$kept/" 2>/dev/null || true
        echo "fuzz $name: FAILED, inputs kept in $kept" >&2
        status=1
    fi
done
exit $status
