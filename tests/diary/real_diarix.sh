#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real programs end to end: the real zefra makes the year 1990, a few lines are put into
# 15 March, the real diarix starts on that date (faketime) in an X window, a PrintScreen keeps a
# picture of the day screen, Esc Esc typed through the X server ends it, and the YearFile must
# then hold March rewritten with separators and every other record unchanged.
#   real_diarix.sh <diarix> <zefra> [<screenshot copy>]
set -euo pipefail
diarix=$1
zefra=$2
shot_copy=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/real_diary_steps.sh"
need_display "$0" "$@"

LC_ALL=C  # byte counts in this shell, not characters
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then  # faketime runs diarix as its child
    for child in $(pgrep -P "$pid" || true); do kill "$child" 2>/dev/null || true; done
    kill "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_DATA_HOME=$work
export SDL_AUDIODRIVER=dummy  # no sound device needed
make_year_file 1990
[ "$(stat -c %s "$year_file")" -eq 359660 ] || fail "zefra's file has the wrong size"

# Line l of 15 March 1990 is record 14 * 73 + l - 1.
put_line() { put_record "$year_file" $((14 * 73 + $1 - 1)) "$2" "$3"; }  # line text amount
put_line 1 'Wochenmarkt: Brot, K\204se und Obst' "23.40"  # \204: code page 437
put_line 2 "Miete April" "-650"
put_line 3 "Zeitung" "2.5"
put_line 5 "Kino mit Anna" "18"
before=$work/before
cp "$year_file" "$before"

# The clock starts at that moment and runs on; monotonic time stays real so SDL's timers run as
# usual.
faketime -m --exclude-monotonic '1990-03-15 10:00:00' "$diarix" &
pid=$!
await_window 4

if [ -n "$shot_copy" ]; then
  xdotool key --window "$window" Print
  shot=
  for _ in $(seq 100); do  # until the picture is written whole: its last chunk is IEND
    candidate=$(ls "$work/diarix/screenshots/"*.png 2>/dev/null | head -n 1 || true)
    if [ -n "$candidate" ] && tail -c 12 "$candidate" | grep -q IEND; then
      shot=$candidate
      break
    fi
    sleep 0.1
  done
  [ -n "$shot" ] || fail "PrintScreen saved no whole picture"
  mkdir -p "$(dirname "$shot_copy")"
  cp "$shot" "$shot_copy"
fi

quit_with_esc_esc

# March 1990 is records 826 up to 1260.
first=826
end=1260
cmp -s <(head -c $((first * 70)) "$before") <(head -c $((first * 70)) "$year_file") ||
  fail "records before March changed"
cmp -s <(tail -c +$((end * 70 + 1)) "$before") <(tail -c +$((end * 70 + 1)) "$year_file") ||
  fail "records after March changed"
march=$(dd if="$year_file" bs=70 skip=$first count=$((end - first)) status=none |
  od -An -v -tu1 -w70 | awk '{print $1, $2}')
empty=$(grep -c '^1 127$' <<<"$march" || true)
[ "$empty" -eq $((end - first - 4)) ] || fail "$empty empty lines written back, not $((end - first - 4))"
for line in 1 2 3 5; do  # the lines as they were, byte for byte
  record=$((14 * 73 + line - 1))
  cmp -s <(dd if="$before" bs=70 skip=$record count=1 status=none) \
    <(dd if="$year_file" bs=70 skip=$record count=1 status=none) || fail "line $line changed"
done
echo "ok: March rewritten, the rest unchanged"
