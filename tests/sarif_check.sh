#!/usr/bin/env bash
# glimt-check's SARIF logs as code scanning takes them: each log of a set (files in each
# encoding, a name with a blank, an absolute path, standard input among files, a clean run, the
# window's mode, the log of --fix as a filter, a file that cannot be read) is validated by the
# SARIF multitool with its SARIF and GitHub rules, which must report no error and no warning,
# and against the SARIF 2.1.0 schema (tests/data/sarif-2.1.0.json, the schema the multitool
# carries). The multitool comes from npm into the build folder once; where npm cannot be
# reached, the schema alone is checked and the test says so.
#
# usage: sarif_check.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
check=$build/cli/glimt-check
schema=$source_dir/tests/data/sarif-2.1.0.json
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d /tmp/glimt-sarif.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p docs
printf 'Я пью мoлоко.\nI sеe the sea\n' >docs/utf8.txt
printf 'Я пью мoлоко.\r\n' | iconv -f UTF-8 -t CP1251 >docs/cp1251.txt
{ printf '\xff\xfe'; printf 'Тоже мoре\r\n' | iconv -f UTF-8 -t UTF-16LE; } >docs/utf16.txt
printf 'I sеe\n' >"docs/my notes.txt"
printf 'clean\n' >clean.txt
printf 'Cat Сат\n' >modes.txt

logs=()
make_log() { # name, then glimt-check's arguments; standard input from $stdin
    local name=$1
    shift
    local status=0
    "$check" "$@" <"${stdin:-/dev/null}" >"$name.sarif" 2>"$name.err" || status=$?
    [ "$status" -le 2 ] || fail "$name: exit $status"
    logs+=("$name.sarif")
}
make_log files --format=sarif -r docs
make_log absolute --format=sarif "$work/docs/utf8.txt" "$work/docs/my notes.txt"
stdin=docs/utf8.txt make_log stdin --format=sarif docs/cp1251.txt - docs/utf16.txt
make_log clean --format=sarif clean.txt
make_log modes --format=sarif --mode=eng modes.txt
make_log unreadable --format=sarif docs/utf8.txt missing.txt
stdin=docs/utf8.txt "$check" --fix --format=sarif >/dev/null 2>filter.sarif || true
logs+=(filter.sarif)

# The schema, always.
python3 - "$schema" "${logs[@]}" <<'PY' || fail "a log is not valid against the SARIF 2.1.0 schema"
import json, sys
import jsonschema
schema = json.load(open(sys.argv[1]))
validator = jsonschema.Draft202012Validator(schema)
bad = 0
for path in sys.argv[2:]:
    errors = list(validator.iter_errors(json.load(open(path))))
    for e in errors[:5]:
        print(f"{path}: {'/'.join(map(str, e.absolute_path))}: {e.message}", file=sys.stderr)
    bad += len(errors)
    print(f"schema: {path}: {len(errors)} errors")
sys.exit(1 if bad else 0)
PY

tool=${GLIMT_SARIF_MULTITOOL:-$build/sarif-multitool/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool}
if [ ! -e "$tool" ] && command -v npm >/dev/null; then
    timeout 300 npm install --prefix "$build/sarif-multitool" --no-audit --no-fund --silent \
        @microsoft/sarif-multitool@5.7.0 >"$work/npm.log" 2>&1 || cat "$work/npm.log" >&2
    [ -e "$tool" ] && chmod u+x "$tool"
fi
if [ ! -x "$tool" ]; then
    echo "PASS (schema only): the SARIF multitool could not be had from npm"
    exit 0
fi
for log in "${logs[@]}"; do
    rm -f "$log.check"
    "$tool" validate --rule-kind "Sarif;Gh" --level "Error;Warning" -o "$log.check" "$log" \
        >"$log.out" 2>&1 || { cat "$log.out" >&2; fail "multitool: $log"; }
    python3 - "$log.check" "$log" <<'PY' || { cat "$log.out" >&2; fail "multitool on $log"; }
import json, sys
found = [r for run in json.load(open(sys.argv[1]))["runs"] for r in run.get("results", [])
         if r.get("level", "warning") in ("error", "warning")]
for r in found:
    print(sys.argv[2], r.get("ruleId"), r["message"].get("text", r["message"]), file=sys.stderr)
print(f"multitool: {sys.argv[2]}: {len(found)} errors and warnings")
sys.exit(1 if found else 0)
PY
done
echo "PASS: ${#logs[@]} logs, SARIF multitool (SARIF and GitHub rules) and the schema"
