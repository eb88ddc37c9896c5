#!/usr/bin/env bash
# The repository's .pre-commit-hooks.yaml run by Debian's pre-commit, as a project uses it
# (`repo:` naming a clone of this repository at a commit): the check hook fails on a finding
# and names it, the fix hook rewrites the file and pre-commit reports it modified, and both
# pass once the file is fixed. glimt-check is the one of the build, first on PATH.
#
# usage: precommit_check.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
if ! command -v pre-commit >/dev/null; then
    echo "SKIP: pre-commit is not installed (scripts/deps.sh installs Debian's)"
    exit 0
fi

work=$(mktemp -d /tmp/glimt-precommit.XXXXXX)
trap 'rm -rf "$work"' EXIT
export PATH="$build/cli:$PATH" PRE_COMMIT_HOME="$work/cache" HOME="$work/home"
export GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@example.org
export GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@example.org
mkdir -p "$HOME"

# The hooks' repository: the hooks file at a commit.
git init -q "$work/hooks"
cp "$source_dir/.pre-commit-hooks.yaml" "$work/hooks/"
git -C "$work/hooks" add .pre-commit-hooks.yaml
git -C "$work/hooks" commit -qm hooks
rev=$(git -C "$work/hooks" rev-parse HEAD)

project=$work/project
git init -q "$project"
cd "$project"
cat >.pre-commit-config.yaml <<YAML
repos:
  - repo: $work/hooks
    rev: $rev
    hooks:
      - id: glimt-check
      - id: glimt-check-fix
YAML
printf 'Я пью мoлоко.\n' >note.txt
printf 'Чисто.\n' >clean.txt
git add .
git commit -qm start

run_hook() { # hook id; its output in $out, its status in $status
    status=0
    out=$(pre-commit run --all-files "$1" 2>&1) || status=$?
}
run_hook glimt-check
[ "$status" -eq 1 ] || fail "check hook on a finding: exit $status: $out"
grep -q 'note.txt:1:8: warning: Latin "o"' <<<"$out" || fail "check hook does not name the finding: $out"
echo "check hook: failed, naming note.txt:1:8"

run_hook glimt-check-fix
[ "$status" -eq 1 ] || fail "fix hook: exit $status: $out"
grep -q 'files were modified by this hook' <<<"$out" || fail "fix hook: not reported as modifying: $out"
[ "$(cat note.txt)" = "Я пью молоко." ] || fail "fix hook wrote: $(cat note.txt)"
[ "$(cat clean.txt)" = "Чисто." ] || fail "fix hook changed clean.txt"
echo "fix hook: file fixed, reported as modified"

for hook in glimt-check glimt-check-fix; do
    run_hook $hook
    [ "$status" -eq 0 ] || fail "$hook on fixed files: exit $status: $out"
done
echo "PASS: both hooks pass on the fixed files"
