#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real diarix with LPT1 a named pipe, in an X window: nobody reading (the window must still
# come), a reader that goes away before F3 (no SIGPIPE death), and a printer that takes nothing
# while SIGTERM comes during the print (the diary ends as usual, long before the 10 s stall
# limit would end the print). Every run must end with exit code 0.
#   real_printer_pipe.sh <diarix> <zefra>
set -euo pipefail
diarix=$1
zefra=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/real_diary_steps.sh"
need_display "$0" "$@"

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi  # a hung one ignores TERM
  exec 3>&- 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_DATA_HOME=$work
export XDG_CONFIG_HOME=$work/config  # no print command of the user's
export SDL_AUDIODRIVER=dummy
make_year_file 1990
lpt1=$work/diarix/LPT1
mkfifo "$lpt1"

start() {  # what: starts diarix, waits for its window
  "$diarix" --date 15.03.1990 3>&- &  # the pipe's reader is the test, not the diary
  pid=$!
  await_window 3 "$1"
}
key() { xdotool key --window "$window" "$@"; }

# Nobody reads the pipe: the open fails at once ("DRUCKER ?") and the diary runs on.
start "nobody reading"
key F3
sleep 5  # the flash
quit_with_esc_esc "nobody reading"

# A reader that goes away after the start-up: F3 writes into a pipe without a reader.
exec 3<>"$lpt1"  # reads and writes, so it never waits; the port opens
start "reader gone"
exec 3>&-
key F3
sleep 5
kill -0 "$pid" 2>/dev/null || fail "reader gone: diarix died on F3"
quit_with_esc_esc "reader gone"

# A printer that takes nothing: the pipe is full before the print begins.
exec 3<>"$lpt1"
head -c 65536 /dev/zero >&3
start "printer stalled"
key F3
sleep 1  # the print waits for the printer now
kill -TERM "$pid"
ends_within 5 "printer stalled"  # the stall limit alone would take 10 s
exec 3>&-
[ "$(stat -c %s "$year_file")" -eq 359660 ] || fail "the YearFile changed its size"
echo "ok: no window held, no SIGPIPE, SIGTERM honoured while the printer stalls"
