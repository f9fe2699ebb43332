#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# diarix beside its peers, all measured alike in one run from the outside by bench/window_probe
# (XDamage for the first damage of a window, XTest for keys, /proc for CPU, memory and wake-ups;
# exec, keys and damage on one clock): the SDL peer (bench/sdl_peer.cpp: the least an SDL 2
# program does to show a 640 x 200 texture in a 1280 x 960 window) and xterm (`xterm -e cat`,
# when installed). Then diarix idling after its speaker rested, on each SDL audio backend there
# is (none, dummy, disk, ALSA on a null device, PulseAudio on a private server with a null sink),
# and the first beep after that rest. Prints key=value lines and a table with the ratios.
#   bench/peers.sh [build folder] [starts, default 11] [key runs of 20 keys, default 3]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
starts=${2:-11}
key_runs=${3:-3}
if [ -z "${DISPLAY:-}" ]; then
  exec "$here/../scripts/with-display.sh" "$0" "$build" "$starts" "$key_runs"
fi
probe=$build/bench/window_probe
peer=$build/bench/sdl_peer
diarix=$build/diarix
trace_lib=$build/bench/sdl_trace.so
# The peers and the probe come from this checkout's build; diarix may come from another (an
# older commit's build, for before-and-after figures): DIARIX_UNDER_TEST names it.
if [ -n "${DIARIX_UNDER_TEST:-}" ]; then
  diarix=$DIARIX_UNDER_TEST/diarix
  trace_lib=$DIARIX_UNDER_TEST/bench/sdl_trace.so
fi
for file in "$probe" "$peer" "$diarix"; do
  [ -x "$file" ] || { echo "missing $file: build window_probe, sdl_peer and diarix" >&2; exit 1; }
done
have_xterm=0
command -v xterm >/dev/null 2>&1 && have_xterm=1

work=$(mktemp -d)
pulse_pid=
cleanup() {
  if [ -n "$pulse_pid" ]; then kill "$pulse_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME=$work/data
unset SDL_AUDIODRIVER

# This year's empty YearFile, so that diarix starts on its day screen without an ErrorFlash.
year=$(date +%Y)
days=365
if ((year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))); then days=366; fi
mkdir -p "$XDG_DATA_HOME/diarix/drive_c/diarix"
head -c $(((days + 2) * 14 * 70)) /dev/zero >"$XDG_DATA_HOME/diarix/drive_c/diarix/$year"
# The same year with every line of every day in use (varied texts with umlauts and amounts), for
# day changes that redraw all 14 lines.
full_home=$work/full
mkdir -p "$full_home/diarix/drive_c/diarix"
python3 "$here/full_year_file.py" "$full_home/diarix/drive_c/diarix/$year" "$days"
# Day changes stay inside the month whatever today is.
if ((10#$(date +%d) <= 15)); then day_keys=(--key End --key Home); else day_keys=(--key Home --key End); fi

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "" }'; }
field() { awk -F= -v k="$1" '$1 == k { print $2 }'; }
say() { echo "$1=$2"; eval "result_$1=\$2"; }

# Median exec-to-first-damage of $starts starts: label, then env assignments, --, the command.
startup() {
  local label=$1 envs=()
  shift
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  say "startup_${label}_ms" "$(for _ in $(seq "$starts"); do
    env "${envs[@]}" "$probe" --settle-ms 0 --quiet-ms 1 -- "$@" | field first_damage_ms
  done | median)"
}

# $key_runs runs of 20 keys: label, settle ms, quiet ms, probe key options, --, the command.
keys() {
  local label=$1 settle=$2 quiet=$3 options=()
  shift 3
  while [ "$1" != "--" ]; do options+=("$1"); shift; done
  shift
  for run in $(seq "$key_runs"); do
    "$probe" --keys 20 "${options[@]}" --settle-ms "$settle" --quiet-ms "$quiet" -- "$@" \
      >"$work/keys.$label.$run"
  done
  local name
  for name in rss_kb threads key_to_damage_median_ms cpu_per_key_us damages_per_key; do
    say "${label}_${name}" "$(cat "$work"/keys."$label".* | field "$name" | median)"
  done
  say "${label}_key_to_damage_max_ms" "$(cat "$work"/keys."$label".* | field key_to_damage_max_ms | sort -n | tail -n 1)"
}

# diarix waiting for a key after its speaker rested (the rest comes 10 s after the wait began):
# CPU and wake-ups over 10 s, then a day change whose beep opens the sound device again.
idle_after_rest() {  # backend label, env assignments...
  local label=$1 trace=$work/trace.$1
  shift
  env "$@" LD_PRELOAD="$trace_lib" DIARIX_SDL_TRACE="$trace" \
    "$probe" --settle-ms 2500 --pre-idle-s 11 --idle-s 10 --final-key "${day_keys[1]}" \
    -- "$diarix" >"$work/idle.$label"
  say "idle_${label}_cpu_us" "$(field idle_cpu_us <"$work/idle.$label")"
  say "idle_${label}_wakeups" "$(field idle_wakeups <"$work/idle.$label")"
  say "idle_${label}_threads" "$(field idle_threads <"$work/idle.$label")"
  # The last opening of the sound device: the audio subsystem's start and the device's opening,
  # which the first beep after the rest waits for.
  say "reopen_${label}_ms" "$(awk '$1 == "audio_init" { init = $4 } $1 == "audio" && $3 != 0 { open = $4 }
    END { if (open != "") printf "%.2f", init + open }' "$trace" 2>/dev/null)"
}

echo "== machine"
echo "date=$(date -u +%Y-%m-%dT%H:%M:%SZ)"
echo "nproc=$(nproc)"
echo "load_average=$(cut -d' ' -f1-3 /proc/loadavg)"
echo "diarix=$diarix"

echo "== exec to first frame (median of $starts)"
startup diarix_no_sound -- "$diarix"
startup diarix_sound SDL_AUDIODRIVER=dummy -- "$diarix"
startup sdl_peer -- "$peer"
if ((have_xterm)); then startup xterm -- xterm -e cat; fi

echo "== keys ($key_runs x 20)"
keys diarix_cursor 2500 80 --key Down --key Up -- "$diarix"
keys diarix_day 2500 300 "${day_keys[@]}" -- "$diarix"
keys diarix_full_day 2500 300 "${day_keys[@]}" -- env XDG_DATA_HOME="$full_home" "$diarix"
keys sdl_peer 300 80 --key a -- "$peer"
if ((have_xterm)); then keys xterm 300 80 --key a -- xterm -e cat; fi

echo "== idle after the speaker rests (10 s)"
idle_after_rest none
idle_after_rest dummy SDL_AUDIODRIVER=dummy
idle_after_rest disk SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/disk.raw"
mkdir -p "$work/alsa"
printf 'pcm.!default {\n  type null\n}\n' >"$work/alsa/.asoundrc"
idle_after_rest alsa SDL_AUDIODRIVER=alsa HOME="$work/alsa"
. "$here/private_pulse.sh"
if start_private_pulse "$work/pulse"; then
  idle_after_rest pulseaudio SDL_AUDIODRIVER=pulseaudio PULSE_SERVER="unix:$work/pulse/native"
fi

# The table: each figure of diarix with its ratio to the peers.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b != "" && b > 0) printf "%.2f", a / b; else printf "-" }'; }
row() {  # what, diarix, peer, xterm
  printf '| %s | %s | %s | %s | %s | %s |\n' "$1" "${2:--}" "${3:--}" "${4:--}" \
    "$(ratio "$2" "$3")" "$(ratio "$2" "$4")"
}
mb() { awk -v k="$1" 'BEGIN { if (k != "") printf "%.1f", k / 1024 }'; }
ms() { awk -v u="$1" 'BEGIN { if (u != "") printf "%.3f", u / 1000 }'; }
x=${result_startup_xterm_ms:-}
echo "== table"
echo "| measure | diarix | SDL peer | xterm | diarix / SDL peer | diarix / xterm |"
echo "|---|---|---|---|---|---|"
row "exec to first frame, no sound device (ms)" "$result_startup_diarix_no_sound_ms" "$result_startup_sdl_peer_ms" "$x"
row "exec to first frame, sound device (ms)" "$result_startup_diarix_sound_ms" "$result_startup_sdl_peer_ms" "$x"
row "RSS after start (MB)" "$(mb "$result_diarix_cursor_rss_kb")" "$(mb "$result_sdl_peer_rss_kb")" "$(mb "${result_xterm_rss_kb:-}")"
row "threads" "$result_diarix_cursor_threads" "$result_sdl_peer_threads" "${result_xterm_threads:-}"
row "key to first damage, median (ms)" "$result_diarix_cursor_key_to_damage_median_ms" "$result_sdl_peer_key_to_damage_median_ms" "${result_xterm_key_to_damage_median_ms:-}"
row "CPU per key (ms)" "$(ms "$result_diarix_cursor_cpu_per_key_us")" "$(ms "$result_sdl_peer_cpu_per_key_us")" "$(ms "${result_xterm_cpu_per_key_us:-}")"
row "key to first damage, day change (ms)" "$result_diarix_day_key_to_damage_median_ms" "" ""
row "CPU per key, day change (ms)" "$(ms "$result_diarix_day_cpu_per_key_us")" "" ""
row "key to first damage, day change, full days (ms)" "$result_diarix_full_day_key_to_damage_median_ms" "" ""
row "CPU per key, day change, full days (ms)" "$(ms "$result_diarix_full_day_cpu_per_key_us")" "" ""
for backend in none dummy disk alsa pulseaudio; do
  cpu_var=result_idle_${backend}_cpu_us
  [ -n "${!cpu_var:-}" ] || continue
  wake_var=result_idle_${backend}_wakeups
  reopen_var=result_reopen_${backend}_ms
  row "idle 10 s after the rest, $backend: CPU µs / wake-ups / first beep late by (ms)" \
    "${!cpu_var} / ${!wake_var} / ${!reopen_var:--}" "" ""
done
