#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `sync = git` on the real diary: started with a line that another machine pushed after this one
# last synced, the diary shows it (its day print has it), and a line typed and saved at exit
# reaches the remote; what diarix-sync said is in the diary's log.
#   real_diary_sync.sh <folder of the programs> <year-lines>
set -euo pipefail
bin=$1
lines=$2
diarix=$bin/diarix
zefra=$bin/zefra
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../diary/real_diary_steps.sh"
need_display "$0" "$@"

work=$(mktemp -d)
pid=
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
unset GIT_DIR GIT_WORK_TREE
export GIT_CONFIG_NOSYSTEM=1 SDL_AUDIODRIVER=dummy
# at NAME COMMAND...: the command on that machine.
at() {
  local home="$work/$1"
  mkdir -p "$home"
  HOME="$home" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    XDG_CONFIG_HOME="$home/config" PATH="$bin:$PATH" "${@:2}"
}
year_of() { echo "$work/$1/data/diarix/drive_c/diarix/1990"; }

git init --quiet --bare "$work/remote.git"
printf 'c1990' | at laptop "$zefra" >/dev/null
at laptop diarix-sync init "$work/remote.git" >/dev/null 2>&1 || fail "init on the laptop"
at desk diarix-sync init "$work/remote.git" >/dev/null 2>&1 || fail "init on the desk"
# The laptop writes a line and pushes it; the desk has not synced since.
"$lines" set "$(year_of laptop)" 24.12.1990 1 "Vom Laptop" "3"
at laptop diarix-sync >/dev/null 2>&1 || fail "sync on the laptop"
mkdir -p "$work/desk/config/diarix"
echo 'sync = git' >"$work/desk/config/diarix/diarix.conf"

at desk "$diarix" --date 24.12.1990 2>"$work/diarix.err" &
pid=$!
await_window 4
xdotool key --window "$window" F3
lpt1=$work/desk/data/diarix/LPT1
for _ in $(seq 50); do
  grep -aq 'Vom Laptop' "$lpt1" 2>/dev/null && break
  sleep 0.1
done
grep -aq 'Vom Laptop' "$lpt1" 2>/dev/null || fail "the day shown lacks the laptop's line"
# Line 2: the Down key, then Enter, the text, Enter.
xdotool key --window "$window" Down Return
xdotool type --window "$window" --delay 20 "Vom Schreibtisch"
xdotool key --window "$window" Return
sleep 0.5
quit_with_esc_esc "Esc Esc with sync = git"

git -C "$work/remote.git" show main:1990 >"$work/remote-1990"
"$lines" day "$work/remote-1990" 24.12.1990 | grep -q '^2|Vom Schreibtisch|$' ||
  fail "the remote lacks the desk's line: $(cat "$work/diarix.err")"
"$lines" day "$work/remote-1990" 24.12.1990 | grep -q '^1|Vom Laptop|3$' ||
  fail "the remote lost the laptop's line"
# What diarix-sync said (the commit it made at exit) is in the diary's log too.
grep -q '^diarix: 1990 from ' "$work/desk/state/diarix/diarix.log" ||
  fail "diarix-sync's commit is not in the diary's log: $(cat "$work/desk/state/diarix/diarix.log" 2>&1)"
echo "ok: the diary synced at start and at exit"
