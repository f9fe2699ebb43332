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
. "$here/real_diary_steps.sh"
need_display "$0" "$@"

work=$(mktemp -d)
pid=
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_DATA_HOME=$work
export SDL_AUDIODRIVER=dummy
make_year_file 1990
# Line 1 of 24 December 1990, day 358 of the year: record 14 * 357.
put_record "$year_file" $((14 * 357)) "Weihnachtsgans" "42.50"
today_before=$(date +%F)

"$diarix" --date 24.12.1990 &
pid=$!
await_window 4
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
quit_with_esc_esc

[ -f "$lpt1" ] || fail "nothing was printed"
grep -aq 'Montag, 24\.12\.1990' "$lpt1" || fail "the print is not of Monday, 24.12.1990: $(head -c 200 "$lpt1" | cat -v)"
grep -aq 'Weihnachtsgans' "$lpt1" || fail "the print lacks the day's line"
[ "$(date +%F)" = "$today_before" ] || [ "$(date -d yesterday +%F)" = "$today_before" ] ||
  fail "the computer's date changed"
echo "ok: diarix --date opened on 24.12.1990"
