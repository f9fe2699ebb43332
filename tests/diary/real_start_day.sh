#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# diarix --date on the real window: it opens on that day while the computer's date is today. A
# line is put into 24 December 1990, the diary started with --date 24.12.1990 prints the day
# (F3), and the print on LPT1 must be that day's, with its line. The window also carries the
# diary's icon for the window manager (_NET_WM_ICON).
#   real_start_day.sh <diarix> <zefra>
set -euo pipefail
diarix=$1
zefra=$2
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec "$here/../../scripts/with-display.sh" "$0" "$@"
fi

work=$(mktemp -d)
pid=
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

export XDG_DATA_HOME=$work
export SDL_AUDIODRIVER=dummy
printf 'c1990' | "$zefra" >/dev/null
year_file=$work/diarix/drive_c/diarix/1990
# Line 1 of 24 December 1990, day 358 of the year: record 14 * 357. Text, byte 127, amount.
body=$(printf 'Weihnachtsgans\177%s' "42.50")
{ printf "\\$(printf '%03o' ${#body})"; printf '%s' "$body"; } |
  dd of="$year_file" bs=70 seek=$((14 * 357)) conv=notrunc status=none
today_before=$(date +%F)

"$diarix" --date 24.12.1990 &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^Diarix$' | head -n 1) || fail "no window"
sleep 4  # the title's 1.5 s, the load, the first drawing
# The whole answer, then its start: `| head` would end xprop by SIGPIPE, which pipefail reports.
icon=$(xprop -id "$window" _NET_WM_ICON)
icon=${icon:0:200}
grep -q 'Icon (128 x 128)' <<<"$icon" || fail "no 128 px window icon: $icon"
xdotool key --window "$window" F3
lpt1=$work/diarix/LPT1
for _ in $(seq 50); do
  grep -q Weihnachtsgans "$lpt1" 2>/dev/null && break
  sleep 0.1
done
xdotool key --window "$window" Escape
sleep 0.3
xdotool key --window "$window" Escape
timeout 20 tail --pid="$pid" -f /dev/null || fail "diarix did not end after Esc Esc"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit code $status"

[ -f "$lpt1" ] || fail "nothing was printed"
grep -aq 'Montag, 24\.12\.1990' "$lpt1" || fail "the print is not of Monday, 24.12.1990: $(head -c 200 "$lpt1" | cat -v)"
grep -aq 'Weihnachtsgans' "$lpt1" || fail "the print lacks the day's line"
[ "$(date +%F)" = "$today_before" ] || [ "$(date -d yesterday +%F)" = "$today_before" ] ||
  fail "the computer's date changed"
echo "ok: diarix --date opened on 24.12.1990"
