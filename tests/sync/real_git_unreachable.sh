#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A remote that does not answer: a closed port on the loopback refuses at once, a remote that
# hangs (an ssh that never speaks) is given up after the time limit. Either way diarix-sync ends
# with exit status 3 and leaves everything as it was: no commit, no file changed, and an init
# leaves no repository behind.
#   real_git_unreachable.sh <folder of the programs> <year-lines>
set -euo pipefail
bin=$1
lines=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_STATE_HOME="$work/home/state"
export XDG_CONFIG_HOME="$work/home/config" GIT_CONFIG_NOSYSTEM=1 PATH="$bin:$PATH"
unset GIT_DIR GIT_WORK_TREE
folder="$XDG_DATA_HOME/diarix/drive_c/diarix"
printf 'c1990' | zefra >/dev/null
"$lines" set "$folder/1990" 2.1.1990 1 "Brot" "2.50"
before=$(sha256sum "$folder/1990")

# expect_unreachable ARGS...: diarix-sync ARGS ends with 3, within the outer guard.
expect_unreachable() {
  local status=0
  timeout 60 diarix-sync "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 3 ] || { cat "$work/err"; fail "diarix-sync $*: exit $status, not 3"; }
  grep -q 'cannot be reached' "$work/err" || fail "diarix-sync $* does not say so: $(cat "$work/err")"
}

# An ssh that never answers: git waits on it until the limit.
printf '#!/bin/sh\nexec sleep 600\n' >"$work/silent-ssh"
chmod +x "$work/silent-ssh"
export GIT_SSH_COMMAND="$work/silent-ssh"
expect_unreachable --timeout 2 init ssh://diarix.invalid/diary.git
grep -q 'no answer within 2 s' "$work/err" || fail "the time limit is not named: $(cat "$work/err")"
[ ! -e "$folder/.git" ] || fail "a failed init left a repository"
[ ! -e "$folder/.gitignore" ] || fail "a failed init left .gitignore"
unset GIT_SSH_COMMAND

# Set up against a real remote, then the remote goes away.
git init --quiet --bare "$work/remote.git"
diarix-sync init "$work/remote.git" >/dev/null 2>"$work/err" || { cat "$work/err"; fail "init"; }
head=$(git -C "$folder" rev-parse HEAD)
"$lines" set "$folder/1990" 3.1.1990 1 "Milch"
before=$(sha256sum "$folder/1990")
git -C "$folder" remote set-url origin git://127.0.0.1:9/diary.git
expect_unreachable
export GIT_SSH_COMMAND="$work/silent-ssh"
git -C "$folder" remote set-url origin ssh://diarix.invalid/diary.git
expect_unreachable --timeout 2
[ "$(git -C "$folder" rev-parse HEAD)" = "$head" ] || fail "a commit was made"
[ "$before" = "$(sha256sum "$folder/1990")" ] || fail "the year file changed"
git -C "$folder" status --porcelain | grep -q '^ M 1990$' || fail "the change is no longer waiting"
unset GIT_SSH_COMMAND

# Back online: the waiting change goes out.
git -C "$folder" remote set-url origin "$work/remote.git"
diarix-sync >/dev/null 2>"$work/err" || { cat "$work/err"; fail "sync after the remote is back"; }
[ "$(git -C "$work/remote.git" rev-parse main)" = "$(git -C "$folder" rev-parse HEAD)" ] ||
  fail "the change did not reach the remote"
echo "unreachable remotes ok"
