#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real diarix window under X: start-up time and memory, CPU while it waits for a key and
# during an ErrorFlash, and the latency from a key event to the presented frame. The program is
# measured as built; bench/sdl_trace.so (LD_PRELOAD) stamps its key events and presents.
#   bench/window.sh [build folder] [idle seconds]
# Without a display it starts a private Xvfb (scripts/with-display.sh). Prints key=value lines.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
idle_s=${2:-30}
if [ -z "${DISPLAY:-}" ]; then
  exec "$here/../scripts/with-display.sh" "$0" "$build" "$idle_s"
fi
diarix=$build/diarix
shim=$build/bench/sdl_trace.so
if [ ! -x "$diarix" ] || [ ! -f "$shim" ]; then
  echo "build diarix and diarix_sdl_trace in $build" >&2
  exit 1
fi

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME"

# This year's empty YearFile: (days + 2) x 14 records of 70 bytes.
make_year_file() {
  local year days folder=$XDG_DATA_HOME/diarix/drive_c/diarix
  year=$(date +%Y)
  days=365
  if ((year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))); then days=366; fi
  mkdir -p "$folder"
  head -c $(((days + 2) * 14 * 70)) /dev/zero >"$folder/$year"
}

# Starts diarix with the trace; its start moment goes to $work/exec.
start_diarix() {
  trace=$work/trace.$1
  (
    printf '%s\n' "$EPOCHREALTIME" >"$work/exec"
    LD_PRELOAD=$shim DIARIX_SDL_TRACE=$trace exec "$diarix" >/dev/null 2>"$work/stderr.$1"
  ) &
  pid=$!
}

stop_diarix() {
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# Waits until the trace holds a line matching the awk condition; prints that line.
await() {
  local condition=$1 line
  for _ in $(seq 300); do
    line=$(awk "$condition { print; exit }" "$trace" 2>/dev/null || true)
    if [ -n "$line" ]; then printf '%s\n' "$line"; return 0; fi
    sleep 0.02
  done
  echo "timed out waiting for: $condition" >&2
  return 1
}

# Trace conditions: waiting for a key (endless, or with a sound device first the 10 s before the
# speaker rests) and the ErrorFlash's 4 s message.
key_wait='$1 == "wait" && ($3 == -1 || $3 > 4000)'
flash_wait='$1 == "wait" && $3 >= 3900 && $3 <= 4000'

# CPU time of every thread: clock ticks from /proc/<pid>/stat (utime + stime) and nanoseconds
# from the scheduler's per-thread counters.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
cpu_ns() { cat /proc/"$pid"/task/*/schedstat | awk '{ s += $1 } END { printf "%d\n", s }'; }
tick_ms=$((1000 / $(getconf CLK_TCK)))

measure_cpu() {  # name seconds
  local t0 n0 t1 n1
  t0=$(cpu_ticks); n0=$(cpu_ns)
  sleep "$2"
  t1=$(cpu_ticks); n1=$(cpu_ns)
  echo "$1_cpu_ms=$(((t1 - t0) * tick_ms))"
  echo "$1_cpu_us_sched=$(((n1 - n0) / 1000))"
  echo "$1_wall_s=$2"
  echo "$1_cpu_percent=$(awk -v ns=$((n1 - n0)) -v s="$2" 'BEGIN { printf "%.3f", ns / (s * 1e7) }')"
}

# --- start-up, idle, latency: a day with its YearFile ---
make_year_file
start_diarix day
first_present=$(await '$1 == "present"' | cut -d' ' -f2)
exec_at=$(cat "$work/exec")
echo "startup_to_title_ms=$(awk -v a="$exec_at" -v b="$first_present" 'BEGIN { printf "%.1f", (b - a) * 1000 }')"
echo "window_size=$(await '$1 == "window"' | cut -d' ' -f3)"
# Where the start-up time goes: from the start to the moments the trace stamps.
awk -v a="$exec_at" '
  $1 == "load" || $1 == "init" || $1 == "audio_init" || $1 == "audio" || $1 == "window" || $1 == "renderer" || ($1 == "present" && !p++) {
    printf "startup_%s_at_ms=%.1f\n", $1, ($2 - a) * 1000
  }
  $1 == "present" { exit }' "$trace"
# The day screen is up when the program waits for a key without a time-out.
await "$key_wait" >/dev/null
sleep 0.5
echo "startup_to_day_screen_ms=$(awk -v a="$exec_at" "$key_wait"' { printf "%.1f", ($2 - a) * 1000; exit }' "$trace")"
echo "rss_kb=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")"
echo "rss_peak_kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")"
echo "threads=$(ls "/proc/$pid/task" | wc -l)"
# What of it is a software OpenGL stack (llvmpipe), which a renderer of SDL's would load.
echo "rss_gl_stack_kb=$(awk '/^[0-9a-f]+-/ { name = $6 } /^Rss:/ && name ~ /LLVM|dri|libGL/ { s += $2 } END { print s + 0 }' "/proc/$pid/smaps")"

lines_before=$(wc -l <"$trace")
measure_cpu idle "$idle_s"
echo "idle_wakeups=$(($(wc -l <"$trace") - lines_before))"

window=$(timeout 20 xdotool search --sync --name '^Diarix$' | head -n 1)

# Sends one key; prints the milliseconds from the first key event that follows to the end of
# the next present, from just before xdotool ran to that end, and how long that present call
# itself took (the renderer's share), and the rest: the program's own share, from the event to
# the start of that present; and how many frames were presented for the key (one is the goal).
latency() {  # xdotool key name, settle seconds
  local sent
  sent=$EPOCHREALTIME
  xdotool key --window "$window" "$1"
  await "\$1 == \"present\" && \$2 > $sent" >/dev/null || return 1
  sleep "$2"
  awk -v sent="$sent" '
    $1 == "key" && $2 > sent && !key { key = $2 }
    $1 == "present" && key && $2 >= key && !start {
      start = $2 - $3 / 1000
      line = sprintf("%.3f %.3f %.3f %.3f", ($2 - key) * 1000, ($2 - sent) * 1000, $3, (start - key) * 1000)
    }
    $1 == "present" && $2 > sent { presents++ }
    END { if (line != "") print line, presents }' "$trace"
}

# Prints count, median and maximum of each column of latency's lines.
summary() {  # name
  local all
  all=$(cat)
  column_stats() {  # column label [unit suffix]
    printf '%s\n' "$all" | awk -v c="$1" '{ print $c }' | sort -n | awk -v name="$name" -v what="$2" -v unit="${3-_ms}" '
      { v[NR] = $1 }
      END { printf "%s_%s_median%s=%.3f\n%s_%s_max%s=%.3f\n", name, what, unit, v[int((NR + 1) / 2)], name, what, unit, v[NR] }'
  }
  local name=$1
  echo "${name}_count=$(printf '%s\n' "$all" | grep -c .)"
  column_stats 1 event_to_present
  column_stats 2 xdotool_to_present
  column_stats 3 present_call
  column_stats 4 event_to_present_start
  column_stats 5 presents_per_key ""
}

rounds=20
for i in $(seq $rounds); do
  if ((i % 2)); then latency Down 0.05; else latency Up 0.05; fi
done | summary cursor

latency Return 0.2 >/dev/null  # the line editor opens on line 1
for _ in $(seq $rounds); do latency a 0.05; done | summary typing
latency Return 0.2 >/dev/null

# Stepping back and forth stays inside the month (no save and load), whatever today is.
day=$(date +%d)
for i in $(seq $rounds); do
  if (((i % 2 == 1) == (10#$day <= 15))); then latency End 0.25; else latency Home 0.25; fi
done | summary day_change
stop_diarix

# --- an ErrorFlash: this year's YearFile is a folder, so the first load fails (a missing file
# would be an empty month without a message) ---
rm -rf "$XDG_DATA_HOME/diarix"
mkdir -p "$XDG_DATA_HOME/diarix/drive_c/diarix/$(date +%Y)"
start_diarix flash
await "$flash_wait" >/dev/null
measure_cpu flash 3.8  # inside the message's 4 s, after its one present
await "$key_wait" >/dev/null
echo "flash_wakeups=$(awk "$flash_wait"' { on = 1; next } on && '"$key_wait"' { exit } on { n++ } END { print n + 0 }' "$trace")"
stop_diarix

# --- idle again with a sound device (SDL's dummy driver stands in for one): first the 10 s in
# which the speaker's stream still runs, then the wait after the speaker has closed it, then a
# day change, whose beep opens the device again ---
rm -rf "$XDG_DATA_HOME/diarix"
make_year_file
export SDL_AUDIODRIVER=dummy
start_diarix audio
await "$key_wait" >/dev/null
sleep 0.5
measure_cpu idle_with_sound_device_first "9"
sleep 1
measure_cpu idle_with_sound_device_rested "$idle_s"
# The first tone after the rest opens the device again: a day change then.
if ((10#$day <= 15)); then first_step=End; else first_step=Home; fi
window=$(timeout 20 xdotool search --sync --name '^Diarix$' | head -n 1)
latency "$first_step" 0.25 | summary day_change_after_rest
echo "sound_device_reopen_ms=$(awk '$1 == "audio" { ms = $4 } END { print ms }' "$trace")"
echo "sound_device_opens=$(grep -c '^audio' "$trace")"
stop_diarix
