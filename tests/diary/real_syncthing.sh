#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One diary on two machines through real Syncthing: two instances on loopback, each with a home
# of its own (no discovery, relays, NAT, usage reports or upgrades), share the diary folders of
# two real diaries running side by side in X windows. A line typed on one shows up in the
# other's year file and on its screen without a key. Then the link is cut (one instance
# stopped), the same day is edited on both, and the link restored: Syncthing makes a conflict
# copy, the diaries merge it and keep it in their state folders, and no line is lost.
#   real_syncthing.sh <diarix> <zefra> <screen_text>
# Exits 77 (skipped) when Syncthing is not installed.
set -euo pipefail
diarix=$1
zefra=$2
screen_text=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/real_diary_steps.sh"
command -v syncthing >/dev/null || { echo "SKIP: syncthing is not installed"; exit 77; }
need_display "$0" "$@"

LC_ALL=C
work=$(mktemp -d)
pid=
declare -A diary_pid sync_pid windows
cleanup() {
  for p in "${diary_pid[@]}" "${sync_pid[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${diary_pid[@]}" "${sync_pid[@]}"; do timeout 10 tail --pid="$p" -f /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
on_fail() {
  for n in a b; do
    echo "--- diary $n:" >&2
    cat "$work/$n/diary.err" >&2 2>/dev/null || true
    ls -la "$(folder_of "$n")" >&2 2>/dev/null || true
    echo "--- syncthing $n (last lines):" >&2
    tail -n 15 "$work/$n/syncthing.log" >&2 2>/dev/null || true
  done
}

export SDL_AUDIODRIVER=dummy
folder_of() { echo "$work/$1/data/diarix/drive_c/diarix"; }
# Each machine's diary has its drives, state and configuration of its own.
machine_env() {  # machine
  echo "XDG_DATA_HOME=$work/$1/data" "XDG_STATE_HOME=$work/$1/state" \
    "XDG_CONFIG_HOME=$work/$1/config"
}

# A TCP port on loopback that nothing listens on now.
free_port() {
  local port
  for _ in $(seq 100); do
    port=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return 0; }
  done
  fail "no free port"
}

# Syncthing's configuration of `machine`: itself and the other device, the diary folder shared
# with it and watched (changes seen within a second, a rescan every 5 s besides), everything
# that would reach beyond this machine off.
write_config() {  # machine own_id other_id own_port other_port gui_port
  cat >"$work/$1/syncthing/config.xml" <<XML
<configuration version="36">
    <folder id="diarix" label="diarix" path="$(folder_of "$1")" type="sendreceive" rescanIntervalS="5" fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
        <device id="$2"></device>
        <device id="$3"></device>
        <minDiskFree unit="%">0</minDiskFree>
        <maxConflicts>10</maxConflicts>
    </folder>
    <device id="$2" name="$1"><address>dynamic</address></device>
    <device id="$3" name="other"><address>tcp://127.0.0.1:$5</address></device>
    <gui enabled="true" tls="false"><address>127.0.0.1:$6</address><apikey>diarix-test</apikey></gui>
    <options>
        <listenAddress>tcp://127.0.0.1:$4</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <urAccepted>-1</urAccepted>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <startBrowser>false</startBrowser>
        <crashReportingEnabled>false</crashReportingEnabled>
        <reconnectionIntervalS>2</reconnectionIntervalS>
        <minHomeDiskFree unit="%">0</minHomeDiskFree>
    </options>
</configuration>
XML
}

start_syncthing() {  # machine
  STNORESTART=1 STNOUPGRADE=1 syncthing serve --home="$work/$1/syncthing" --no-browser \
    --no-upgrade --logfile=- >>"$work/$1/syncthing.log" 2>&1 &
  sync_pid[$1]=$!
}
stop_syncthing() {  # machine
  kill "${sync_pid[$1]}"
  timeout 20 tail --pid="${sync_pid[$1]}" -f /dev/null || fail "syncthing $1 did not stop"
  unset "sync_pid[$1]"
}

start_diary() {  # machine
  env $(machine_env "$1") "$diarix" --date 15.03.1990 2>"$work/$1/diary.err" &
  diary_pid[$1]=$!
  windows[$1]=$(timeout 20 xdotool search --sync --all --pid "${diary_pid[$1]}" --name '^Diarix$' |
    head -n 1) || fail "diary $1: no window"
  sleep 3  # the title's 1.5 s, the load and the first drawing
}
keys() {  # machine keys...
  local machine=$1
  shift
  xdotool key --window "${windows[$machine]}" --delay 30 "$@"
}
type_text() {  # machine text
  xdotool type --window "${windows[$1]}" --delay 20 "$2"
}
# Line `line` of the day shown takes `text` (the line cursor is on line 1 after a day change).
type_line() {  # machine line text
  [ "$2" -gt 1 ] && keys "$1" $(for _ in $(seq $(($2 - 1))); do echo Down; done)
  keys "$1" Return
  type_text "$1" "$3"
  keys "$1" Return
}
# The diary writes the month when it leaves it: to April and back to 15 March.
save_month() {  # machine
  keys "$1" F1
  type_text "$1" "01041990"
  sleep 1
  keys "$1" F1
  type_text "$1" "15031990"
  sleep 1
}
shows() {  # machine line text
  window=${windows[$1]}
  screenshot "$work/$1/data/diarix" && [ "$(line_shown "$shot" "$2")" = "$3" ]
}
quit_diary() {  # machine
  window=${windows[$1]}
  pid=${diary_pid[$1]}
  quit_with_esc_esc "diary $1"
  unset "diary_pid[$1]"
}

# 15 March 1990 is day 74 of the year: its line l is record 14 * 73 + l - 1.
text_of() {  # machine line
  dd if="$(folder_of "$1")/1990" bs=70 skip=$((14 * 73 + $2 - 1)) count=1 status=none |
    tr -d '\000' | cut -c2- | cut -d "$(printf '\177')" -f1
}
day_lines() {  # machine: the day's lines in use, one a line
  for line in $(seq 14); do text_of "$1" "$line"; done | grep -v '^$' || true
}
holds() {  # machine line text
  [ "$(text_of "$1" "$2")" = "$3" ]
}
conflict_copies() {  # machine
  ls "$(folder_of "$1")" | grep -c 'sync-conflict' || true
}

# --- two machines ---
for n in a b; do
  mkdir -p "$(folder_of "$n")" "$work/$n/syncthing" "$work/$n/state" "$work/$n/config"
  timeout 30 syncthing generate --home="$work/$n/syncthing" --no-default-folder \
    >"$work/$n/syncthing.log" 2>&1 || fail "syncthing generate failed for $n"
done
id_a=$(timeout 30 syncthing serve --home="$work/a/syncthing" --device-id)
id_b=$(timeout 30 syncthing serve --home="$work/b/syncthing" --device-id)
port_a=$(free_port)
port_b=$(free_port)
write_config a "$id_a" "$id_b" "$port_a" "$port_b" "$(free_port)"
write_config b "$id_b" "$id_a" "$port_b" "$port_a" "$(free_port)"

# The year 1990 is made on machine a and comes to b through Syncthing.
(export XDG_DATA_HOME=$work/a/data; make_year_file 1990)
start_syncthing a
start_syncthing b
within 60 cmp -s "$(folder_of a)/1990" "$(folder_of b)/1990" ||
  fail "the year file did not reach machine b"

start_diary a
start_diary b

# --- a line typed on a shows up on b, in its file and on its screen ---
type_line a 2 "Von A"
save_month a
holds a 2 "Von A" || fail "machine a did not save its line"
within 30 holds b 2 "Von A" || fail "the line of a did not reach b's year file"
within 10 shows b 2 "Von A" || fail "b's screen shows '$(line_shown "$shot" 2)' on line 2"

# --- the link cut, the same day edited on both machines, the link restored ---
stop_syncthing b
type_line a 3 "Nur A"
save_month a
type_line b 3 "Nur B"
save_month b
holds a 3 "Nur A" || fail "machine a did not save its second line"
holds b 3 "Nur B" || fail "machine b did not save its second line"
sleep 2  # a's watcher has seen its file
start_syncthing b

both_on_both() {
  for n in a b; do
    day_lines "$n" | grep -qx "Nur A" && day_lines "$n" | grep -qx "Nur B" || return 1
  done
}
within 60 both_on_both || fail "a line was lost: a has $(day_lines a | tr '\n' '|'), b has $(day_lines b | tr '\n' '|')"
kept_copy() {
  find "$work"/a/state "$work"/b/state -path '*/diarix/conflicts/*' -name '1990.sync-conflict-*' |
    grep -q .
}
no_copy_left() { [ "$(conflict_copies a)" -eq 0 ] && [ "$(conflict_copies b)" -eq 0 ]; }
within 30 kept_copy || fail "no conflict copy was kept in a state folder"
within 30 no_copy_left || fail "conflict copies are left in the diary folders"
# The day as the screen shows it, a line each (a line that met another went to a free one).
screen_lines() {  # machine
  window=${windows[$1]}
  screenshot "$work/$1/data/diarix"
  for line in $(seq 14); do line_shown "$shot" "$line"; done
}
shows_both() {  # machine
  local lines
  lines=$(screen_lines "$1")
  grep -qx "Nur A" <<<"$lines" && grep -qx "Nur B" <<<"$lines" && grep -qx "Von A" <<<"$lines"
}
for n in a b; do
  within 10 shows_both "$n" || fail "$n's screen shows $(screen_lines "$n" | tr '\n' '|')"
  grep -Eq "sync-conflict|changed elsewhere" "$work/$n/diary.err" ||
    fail "diary $n said nothing of the merge"
done

# One after the other, each exit's save reaching the other machine before the next: two saves
# at once would be a new conflict for Syncthing.
same_files() { cmp -s "$(folder_of a)/1990" "$(folder_of b)/1990"; }
quit_diary a
within 30 same_files || fail "after a's exit the year files differ: a has $(day_lines a | tr '\n' '|'), b has $(day_lines b | tr '\n' '|')"
quit_diary b
within 30 same_files || fail "the two year files differ: a has $(day_lines a | tr '\n' '|'), b has $(day_lines b | tr '\n' '|')"
for text in "Von A" "Nur A" "Nur B"; do
  [ "$(day_lines a | grep -cx "$text")" -eq 1 ] || fail "'$text' is not once on 15 March"
done
stop_syncthing a
stop_syncthing b
echo "ok: both machines hold every line; the conflict copy was merged and kept"
