#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real diary while a sync tool replaces its year file: a line is typed on 15 March 1990,
# then a new version of the year file with a line on the day shown and one on another day is
# renamed over it, as Syncthing, Nextcloud and Dropbox put a new version in place. Without a key,
# the day shows the new line (a PrintScreen picture, which the diary does not see as a key);
# after Esc Esc the file holds all three lines. A conflict copy beside the year file is merged
# at start-up, kept in the state folder and gone from the diary folder.
#   real_folder_sync.sh <diarix> <zefra> <screen_text>
set -euo pipefail
diarix=$1
zefra=$2
screen_text=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/real_diary_steps.sh"
need_display "$0" "$@"

LC_ALL=C
work=$(mktemp -d)
pid=
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
on_fail() { [ -f "$work/stderr" ] && cat "$work/stderr" >&2 || true; }

export XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
export SDL_AUDIODRIVER=dummy
mkdir -p "$XDG_DATA_HOME"
drives=$XDG_DATA_HOME/diarix
make_year_file 1990
folder=$(dirname "$year_file")
# Line l of day d of 1990 is record 14 * (d - 1) + l - 1; 15 March is day 74, 20 March day 79.
record() { echo $((14 * ($1 - 1) + $2 - 1)); }  # day-of-year line
put_record "$year_file" "$(record 74 1)" "Wochenmarkt" "23.40"
# A conflict copy another machine's sync tool left: a line on 16 March.
copy="$folder/1990.sync-conflict-20261225-101010-ABCDEFG"
cp "$year_file" "$copy"
put_record "$copy" "$(record 75 1)" "Aus der Kopie" ""

"$diarix" --date 15.03.1990 2>"$work/stderr" &
pid=$!
await_window 4

[ ! -e "$copy" ] || fail "the conflict copy is still in the diary folder"
ls "$XDG_STATE_HOME"/diarix/conflicts/* >/dev/null 2>&1 || fail "no backup of the conflict copy"
grep -q "sync-conflict" "$work/stderr" || fail "the merged copy was not said"

# The diary's own line on line 2.
xdotool key --window "$window" Down Return
xdotool type --window "$window" --delay 20 "Eigene Zeile"
xdotool key --window "$window" Return
sleep 0.5

# A new version, renamed over the year file: a line on line 3 of the day shown, one on 20 March.
cp "$year_file" "$folder/.syncthing.1990.tmp"
put_record "$folder/.syncthing.1990.tmp" "$(record 74 3)" "Vom Laptop" "5"
put_record "$folder/.syncthing.1990.tmp" "$(record 79 1)" "Zahnarzt" ""
mv "$folder/.syncthing.1990.tmp" "$year_file"

shown() { screenshot "$drives" && [ "$(line_shown "$shot" 3)" = "Vom Laptop" ]; }
within 5 shown || fail "line 3 shows '$(line_shown "$shot" 3)', not the new line, without a key"
[ "$(line_shown "$shot" 2)" = "Eigene Zeile" ] || fail "the typed line is gone from the screen"
grep -q "1990 was changed elsewhere" "$work/stderr" || fail "the merge was not said"

quit_with_esc_esc

text_of() {  # record
  dd if="$year_file" bs=70 skip="$1" count=1 status=none | tr -d '\000' | cut -c2- |
    cut -d "$(printf '\177')" -f1
}
[ "$(text_of "$(record 74 1)")" = "Wochenmarkt" ] || fail "the first line is gone"
[ "$(text_of "$(record 74 2)")" = "Eigene Zeile" ] || fail "the typed line is not in the file"
[ "$(text_of "$(record 74 3)")" = "Vom Laptop" ] || fail "the new version's line of the day is gone"
[ "$(text_of "$(record 79 1)")" = "Zahnarzt" ] || fail "the new version's line of 20 March is gone"
[ "$(text_of "$(record 75 1)")" = "Aus der Kopie" ] || fail "the conflict copy's line is gone"
echo "ok: the replaced year file came in while the diary waited, and every line was kept"
