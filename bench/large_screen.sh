#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# diarix beside the SDL peer on a 3840 x 2160 screen (a private Xvfb of that size), measured
# alike from the outside by bench/window_probe: RSS once started; full screen on and then off
# (F11), the CPU and the window's damages of each, without a window manager and with openbox
# (when installed); and the day change between full days in full screen. Prints key=value
# lines, medians of the runs.
#   bench/large_screen.sh [build folder] [runs, default 3]
# DIARIX_UNDER_TEST names another build of diarix to measure (the peer and the probe stay).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${2:-3}
probe=$build/bench/window_probe
peer=$build/bench/sdl_peer
diarix=${DIARIX_UNDER_TEST:-$build}/diarix
sdl_peer=$peer
trace_lib=$build/bench/sdl_trace.so
for file in "$probe" "$peer" "$diarix" "$trace_lib"; do
  [ -e "$file" ] || { echo "missing $file: build window_probe, sdl_peer, diarix_sdl_trace and diarix" >&2; exit 1; }
done
. "$here/../scripts/with-display.sh"  # start_xvfb

work=$(mktemp -d)
xvfb_pid=
wm_pid=
cleanup() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb 3840x2160x24
export XDG_DATA_HOME=$work/data
unset SDL_AUDIODRIVER

year=$(date +%Y)
days=365
if ((year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))); then days=366; fi
mkdir -p "$XDG_DATA_HOME/diarix/drive_c/diarix" "$work/full/diarix/drive_c/diarix"
head -c $(((days + 2) * 14 * 70)) /dev/zero >"$XDG_DATA_HOME/diarix/drive_c/diarix/$year"
python3 "$here/full_year_file.py" "$work/full/diarix/drive_c/diarix/$year" "$days"
if ((10#$(date +%d) <= 15)); then day_keys=(--key End --key Home); else day_keys=(--key Home --key End); fi

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "" }'; }
field() { awk -F= -v k="$1" '$1 == k { print $2 }'; }

# Runs the probe $runs times: label, then the probe's options, --, the command; prints the
# median of each of the named fields given in $fields.
measure() {
  local label=$1 run name
  shift
  for run in $(seq "$runs"); do "$probe" "$@" >"$work/$label.$run"; done
  for name in $fields; do
    echo "${label}_${name}=$(cat "$work/$label".* | field "$name" | median)"
  done
}

echo "date=$(date -u +%Y-%m-%dT%H:%M:%SZ)"
echo "load_average=$(cut -d' ' -f1-3 /proc/loadavg)"
echo "diarix=$diarix"

fields="rss_kb"
measure start_diarix --settle-ms 2500 --quiet-ms 80 -- "$diarix"
measure start_sdl_peer --settle-ms 300 --quiet-ms 80 -- "$peer"

# Full screen on (key 1) and off (key 2); each key waits until no damage came for 500 ms. The
# damages count the window manager's frame too; the frames each program presented for a key
# come from bench/sdl_trace.so (its presents between one key press and the next).
toggles() {  # window manager label
  local label program settle run
  fields="key_1_cpu_us key_1_damages key_2_cpu_us key_2_damages"
  for program in diarix sdl_peer; do
    label=fullscreen_$1_$program
    if [ $program = diarix ]; then settle=2500; else settle=300; fi
    for run in $(seq "$runs"); do
      "$probe" --keys 2 --key F11 --settle-ms $settle --quiet-ms 500 -- env LD_PRELOAD="$trace_lib" \
        DIARIX_SDL_TRACE="$work/trace.$label.$run" "${!program}" >"$work/$label.$run"
      awk '$1 == "key" && $3 == "keydown" { k++ } $1 == "present" && k { p[k]++ }
        END { printf "key_1_presents=%d\nkey_2_presents=%d\n", p[1], p[2] }' \
        "$work/trace.$label.$run" >>"$work/$label.$run"
    done
    for name in $fields key_1_presents key_2_presents; do
      echo "${label}_${name}=$(cat "$work/$label".* | field "$name" | median)"
    done
  done
}
toggles no_wm
if command -v openbox >/dev/null 2>&1; then
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
  toggles openbox
  kill "$wm_pid"
  wait "$wm_pid" 2>/dev/null || true
  wm_pid=
fi

# Day changes between full days in full screen (no window manager: the console sizes the
# window to the screen itself), 20 keys a run.
fields="cpu_per_key_us key_to_damage_median_ms damages_per_key"
measure full_day_fullscreen --setup-key F11 --keys 20 "${day_keys[@]}" --settle-ms 2500 \
  --quiet-ms 300 -- env XDG_DATA_HOME="$work/full" "$diarix"
measure full_day_window --keys 20 "${day_keys[@]}" --settle-ms 2500 --quiet-ms 300 \
  -- env XDG_DATA_HOME="$work/full" "$diarix"
