#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real diarix when its display, its process or its folder is taken from it. Each case brings
# up its own Xvfb (some kill it), puts a line into 15 March 1990 through the X server and checks
# the YearFile afterwards, record by record.
#   real_display.sh <case> <diarix> <zefra> [<trials>]
# Cases:
#   no-display      no X server: exit 1 within 5 s, one line on standard error, no file made
#   second-diary    a second diary: exit 1, a line naming the first's process, a message box;
#                   the first goes on and saves
#   x-server-killed the X server dies under a diary with an unsaved line
#   windowkill      `xdotool windowkill` on the diary's window (the X server cuts the client off)
#   sigkill         SIGKILL 50 ms after the Enter that took the line
#   notice-box      the box after the title telling of a line written back ends with the diary
#                   (SIGTERM: saved, exit 0; SIGKILL)
#   unopenable-folder the diary folder cannot be opened (XDG_DATA_HOME or drive_c/diarix a
#                   file): exit 1, the reason on standard error and in a box, never "läuft schon"
# After a lost display the line must be in the YearFile before any next start; after SIGKILL,
# after the next start at the latest, which then shows a box saying a line was written back.
set -euo pipefail
case_name=$1
diarix=$2
zefra=$3
trials=${4:-1}
. "$(dirname "$0")/real_diary_steps.sh"  # its fail() gives way to this script's own below

LC_ALL=C  # byte counts in this shell, not characters
work=$(mktemp -d)
x_pid=
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  [ -z "$x_pid" ] || kill "$x_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL ($case_name): $*" >&2
  for f in "$work"/*.err; do
    [ -s "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }
  done
  exit 1
}

export XDG_DATA_HOME=$work/data
export XDG_STATE_HOME=$work/state
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
year_file=$work/data/diarix/drive_c/diarix/1990
# Line 1 of 15 March 1990.
record=$((14 * 73))

. "$(dirname "$0")/../../scripts/with-display.sh"  # start_xvfb

# A private X server on a free display number; sets DISPLAY, $x_pid and $x_number.
start_x() {
  start_xvfb 1280x1024x24 || fail "no X server"
  x_pid=$xvfb_pid
  x_number=${DISPLAY#:}
}

stop_x() {
  [ -n "$x_pid" ] || return 0
  kill "$x_pid" 2>/dev/null || true
  wait "$x_pid" 2>/dev/null || true
  x_pid=
}

# Starts the diary on 15 March 1990; sets $diary and $window.
start_diary() {  # name
  "$diarix" --date 15.03.1990 >"$work/$1.out" 2>"$work/$1.err" &
  diary=$!
  pids+=("$diary")
  window=$(timeout 20 xdotool search --sync --pid "$diary" --name '^Diarix$' | head -n 1) ||
    fail "$1: no window"
  sleep 2.5  # the title's 1.5 s, the load, the first drawing
}

# Waits up to `seconds` for the diary to end; sets $status.
await_end() {  # seconds
  status=
  for _ in $(seq $(($1 * 10))); do
    if ! kill -0 "$diary" 2>/dev/null; then break; fi
    sleep 0.1
  done
  kill -0 "$diary" 2>/dev/null && fail "the diary still runs after $1 s"
  status=0
  wait "$diary" 2>/dev/null || status=$?  # without the shell's "Killed" line
}

type_line() {  # text
  xdotool key --window "$window" Return
  xdotool type --window "$window" --delay 20 "$1"
  xdotool key --window "$window" Return
}

quit_diary() {
  xdotool key --window "$window" Escape
  sleep 0.3
  xdotool key --window "$window" Escape
  await_end 20
  [ "$status" -eq 0 ] || fail "exit code $status after Esc Esc"
}

line_in_year_file() {  # text: line 1 of 15 March holds exactly it, with no amount
  local expected
  expected=$(line_record "$1" "" | od -An -tx1)
  [ "$(dd if="$year_file" bs=70 skip=$record count=1 status=none | head -c $((${#1} + 2)) |
    od -An -tx1)" = "$expected" ]
}

find_box() {  # title-pattern pid: sets $box to the window of that title, empty when none came
  box=
  for _ in $(seq 100); do
    box=$(xwininfo -root -tree | awk -v title="\"$1\"" '$0 ~ title {print $1; exit}')
    [ -n "$box" ] && return 0
    kill -0 "$2" 2>/dev/null || return 0
    sleep 0.1
  done
}

# Return to the notice box until it is gone: a key sent before it takes keys is lost. False
# when it stays.
close_notice() {
  for _ in $(seq 20); do
    xwininfo -root -tree | grep -q '"Diarix: Zeilen' || return 0
    xdotool key --window "$box" Return 2>/dev/null || true
    sleep 0.5
  done
  return 1
}

# The notice box is gone within 5 s.
notice_gone() {
  for _ in $(seq 50); do
    xwininfo -root -tree | grep -q '"Diarix: Zeilen' || return 0
    sleep 0.1
  done
  return 1
}

# A line typed on 15 March and the diary killed before it saved: the journal holds it.
leave_line_in_journal() {  # text
  start_diary killed
  type_line "$1"
  for _ in $(seq 50); do
    grep -rqF "$1" "$XDG_STATE_HOME" 2>/dev/null && break
    sleep 0.1
  done
  kill -9 "$diary"
  await_end 10
}

make_year() {
  rm -rf "$work/data" "$work/state"
  make_year_file 1990
}

case "$case_name" in
  no-display)
    # Without a runtime folder, and with one where no Wayland compositor listens.
    mkdir -m 0700 "$work/run"
    for display in unset ":$((RANDOM % 1000 + 3000))"; do
     for runtime in "" "$work/run"; do
      if [ "$display" = unset ]; then unset DISPLAY; else export DISPLAY=$display; fi
      start=$(date +%s%N)
      status=0
      env XDG_RUNTIME_DIR="$runtime" timeout 10 "$diarix" >"$work/nd.out" 2>"$work/nd.err" ||
        status=$?
      ms=$((($(date +%s%N) - start) / 1000000))
      [ "$status" -eq 1 ] || fail "DISPLAY $display: exit code $status"
      [ "$ms" -lt 5000 ] || fail "DISPLAY $display: took $ms ms"
      [ "$(wc -l <"$work/nd.err")" -eq 1 ] || fail "DISPLAY $display: not one line"
      grep -q '^diarix: kein Bildschirm: .' "$work/nd.err" || fail "DISPLAY $display: message"
      [ ! -e "$work/data" ] || fail "DISPLAY $display: files were made"
      echo "ok: DISPLAY $display: exit 1 after $ms ms: $(cat "$work/nd.err")"
     done
    done
    ;;

  second-diary)
    make_year
    start_x
    start_diary first
    first=$diary
    first_window=$window
    before=$(cd "$work/data" && find . -printf '%p %s %T@\n' | sort)
    "$diarix" --date 15.03.1990 >"$work/second.out" 2>"$work/second.err" &
    second=$!
    pids+=("$second")
    # The message box, found by its title; closed with Return as a user would.
    find_box 'Diarix l.*uft schon' "$second"
    [ -n "$box" ] || fail "no message box"
    # Return until the box is gone: a key sent before it takes keys is lost.
    for _ in $(seq 20); do
      sleep 0.5
      kill -0 "$second" 2>/dev/null || break
      xdotool key --window "$box" Return 2>/dev/null || true
    done
    diary=$second
    await_end 10
    [ "$status" -eq 1 ] || fail "second diary: exit code $status"
    [ "$(wc -l <"$work/second.err")" -eq 1 ] || fail "second diary: not one line on stderr"
    grep -q "^diarix: ein Tagebuch l.*uft schon (Prozess $first)" "$work/second.err" ||
      fail "second diary: no line naming process $first"
    # A quit signal ends a diary whose box is open: it holds nothing and has touched nothing.
    "$diarix" --date 15.03.1990 >"$work/third.out" 2>"$work/third.err" &
    diary=$!
    pids+=("$diary")
    for _ in $(seq 100); do
      xwininfo -root -tree | grep -q '"Diarix l.*uft schon"' && break
      sleep 0.1
    done
    kill -TERM "$diary"
    await_end 5
    [ "$status" -eq 143 ] || fail "a diary with its box open: exit code $status after SIGTERM"
    # Killed outright with its box open and its output read through a pipe: the box goes with
    # it, and nothing keeps the pipe open, so the reader ends too.
    ("$diarix" --date 15.03.1990 2>"$work/fourth.err" | cat >"$work/fourth.out") &
    pipeline=$!
    pids+=("$pipeline")
    for _ in $(seq 100); do
      xwininfo -root -tree | grep -q '"Diarix l.*uft schon"' && break
      sleep 0.1
    done
    fourth=$(pgrep -P "$pipeline" -x diarix) || fail "no diary in the pipeline"
    kill -KILL "$fourth"
    for _ in $(seq 50); do
      kill -0 "$pipeline" 2>/dev/null || break
      sleep 0.1
    done
    ! kill -0 "$pipeline" 2>/dev/null || fail "diarix | cat still runs 5 s after the diary was killed"
    ! xwininfo -root -tree | grep -q '"Diarix l.*uft schon"' || fail "the killed diary's box stays open"
    after=$(cd "$work/data" && find . -printf '%p %s %T@\n' | sort)
    [ "$before" = "$after" ] || fail "second diary touched the drives folder"
    # The first goes on undisturbed.
    diary=$first
    window=$first_window
    type_line "Erster bleibt"
    quit_diary
    line_in_year_file "Erster bleibt" || fail "the first diary's line is not in the YearFile"
    echo "ok: second diary refused ($(cat "$work/second.err")); the first saved"
    ;;

  notice-box)
    # The box after the title that tells of a line written back goes with the diary: a quit
    # signal while it stands saves and ends as always, and a killed diary leaves no box behind.
    make_year
    start_x
    leave_line_in_journal "Zeile vor dem Ende"
    start_diary boxed
    find_box 'Diarix: Zeilen nachgetragen' "$diary"
    [ -n "$box" ] || fail "no box telling of the line written back"
    kill -TERM "$diary"
    await_end 10
    [ "$status" -eq 0 ] || fail "SIGTERM with the box open: exit code $status"
    notice_gone || fail "the box stays after the diary ended"
    line_in_year_file "Zeile vor dem Ende" || fail "the line written back is not in the YearFile"
    grep -q 'written back from the journal' "$XDG_STATE_HOME/diarix/diarix.log" ||
      fail "the line written back is not in diarix.log"
    leave_line_in_journal "Zweite Zeile"
    start_diary boxed-again
    find_box 'Diarix: Zeilen nachgetragen' "$diary"
    [ -n "$box" ] || fail "no box the second time"
    kill -KILL "$diary"
    await_end 10
    notice_gone || fail "the killed diary's box stays open"
    echo "ok: the notice box ends with the diary"
    ;;

  unopenable-folder)
    start_x
    for where in data-home diary-folder; do
      rm -rf "$work/data"
      if [ "$where" = data-home ]; then
        echo "no folder" >"$work/data"
      else
        mkdir -p "$work/data/diarix/drive_c"
        echo "no folder" >"$work/data/diarix/drive_c/diarix"
      fi
      "$diarix" --date 15.03.1990 >"$work/$where.out" 2>"$work/$where.err" &
      diary=$!
      pids+=("$diary")
      # Its line comes before its box; the box of the case before may not be gone yet.
      for _ in $(seq 100); do
        [ -s "$work/$where.err" ] && break
        sleep 0.1
      done
      find_box 'Diarix kann nicht starten' "$diary"
      [ -n "$box" ] || fail "$where: no message box"
      kill -TERM "$diary"
      await_end 5
      [ "$status" -eq 143 ] || fail "$where: exit code $status after SIGTERM"
      grep -q "^diarix: der Ordner .* kann nicht ge.*ffnet werden: Not a directory$" \
        "$work/$where.err" || fail "$where: no reason on standard error"
      ! grep -q "uft schon" "$work/$where.err" || fail "$where: said a diary runs"
      echo "ok: $where: $(cat "$work/$where.err")"
    done
    ;;

  x-server-killed | windowkill | sigkill)
    losses=0
    for trial in $(seq "$trials"); do
      make_year
      start_x
      start_diary diary
      text="Zeile $trial vor dem Ende"
      type_line "$text"
      case "$case_name" in
        x-server-killed)
          sleep 0.2
          kill -9 "$x_pid"
          wait "$x_pid" 2>/dev/null || true
          x_pid=
          # A killed server leaves its socket file behind.
          rm -f "/tmp/.X11-unix/X${x_number}"
          ;;
        windowkill)
          sleep 0.2
          xdotool windowkill "$window"
          ;;
        sigkill)
          # The guarantee is for a line whose Enter was taken: under load the key can still be
          # on its way, so the kill waits until the journal holds the line.
          for _ in $(seq 50); do
            grep -rqF "$text" "$XDG_STATE_HOME" 2>/dev/null && break
            sleep 0.1
          done
          kill -9 "$diary"
          ;;
      esac
      await_end 10
      if [ "$case_name" = sigkill ]; then
        [ "$status" -eq 137 ] || fail "trial $trial: exit code $status, not SIGKILL's"
      else
        [ "$status" -eq 1 ] || fail "trial $trial: exit code $status"
        grep -q '^diarix: .*\(X-Server\|Fenster\).*; beendet, alles gespeichert$' \
          "$work/diary.err" || fail "trial $trial: no word about the display and the save"
        # The save at the loss of the display, before any second start could write the line
        # back from the journal.
        line_in_year_file "$text" ||
          fail "trial $trial: the line is not in the YearFile after the display was lost"
        # What standard error said is in the log too, for a diary started from a menu.
        grep -q '^diarix: .*\(X-Server\|Fenster\)' "$XDG_STATE_HOME/diarix/diarix.log" ||
          fail "trial $trial: the word about the display is not in diarix.log"
      fi
      saved_at_once=yes
      line_in_year_file "$text" || saved_at_once=no
      # The next start: what the journal holds is written back before the title, and a box
      # beside the window says so after it, until Return closes it; the window goes on.
      stop_x
      start_x
      start_diary again
      if [ "$saved_at_once" = no ]; then
        find_box 'Diarix: Zeilen nachgetragen' "$diary"
        [ -n "$box" ] || fail "trial $trial: no box telling of the line written back"
        close_notice || fail "trial $trial: Return left the box"
      else
        ! xwininfo -root -tree | grep -q '"Diarix: Zeilen' ||
          fail "trial $trial: a box though nothing was written back"
      fi
      quit_diary
      stop_x
      if grep -q 'written back from the journal' "$work/again.err" 2>/dev/null; then
        grep -q 'written back from the journal' "$XDG_STATE_HOME/diarix/diarix.log" ||
          fail "trial $trial: the lines written back are not in diarix.log"
      fi
      [ "$(stat -c %a "$XDG_STATE_HOME/diarix/diarix.log")" = 600 ] ||
        fail "trial $trial: diarix.log is not 0600"
      if ! line_in_year_file "$text"; then
        losses=$((losses + 1))
        echo "trial $trial: LOST" >&2
        continue
      fi
      echo "trial $trial: kept (in the YearFile at once: $saved_at_once)"
    done
    [ "$losses" -eq 0 ] || fail "$losses of $trials lines lost"
    echo "ok: $case_name: $trials trials, 0 lines lost"
    ;;

  *)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
