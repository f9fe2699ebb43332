#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The speaker's cost on every SDL audio backend there is (none, dummy, disk, ALSA on a null
# device, PulseAudio on a private server with a null sink), each beside the SDL peer on the same
# backend (bench/speaker_cost.cpp --peer: SDL's default buffer, the device open throughout), all
# in one run. CPU and wake-ups per second while a tone sounds and in the 0.9 s after it while the
# stream lingers open and quiet, the CPU of its closing, and how long the first tone after that
# waited for its stream; the ratios are to the dummy driver's and the peer's figures of the run.
# With SPEAKER_COST_BEFORE naming another build folder, its speaker_cost runs beside on every
# backend too (the "before" columns).
#   bench/speaker.sh [build folder] [runs, default 3]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${2:-3}
cost=$build/bench/speaker_cost
[ -x "$cost" ] || { echo "missing $cost: build speaker_cost" >&2; exit 1; }
before=
if [ -n "${SPEAKER_COST_BEFORE:-}" ]; then
  before=$(cd "$SPEAKER_COST_BEFORE" && pwd)/bench/speaker_cost
  [ -x "$before" ] || { echo "missing $before" >&2; exit 1; }
fi

work=$(mktemp -d)
pulse_pid=
cleanup() {
  if [ -n "$pulse_pid" ]; then kill "$pulse_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
unset SDL_AUDIODRIVER

mkdir -p "$work/alsa"
printf 'pcm.!default {\n  type null\n}\n' >"$work/alsa/.asoundrc"
backends=(none dummy disk alsa)
declare -A envs=(
  [none]="SDL_AUDIODRIVER=no-such-driver"
  [dummy]="SDL_AUDIODRIVER=dummy"
  [disk]="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/disk.raw"
  [alsa]="SDL_AUDIODRIVER=alsa HOME=$work/alsa"
)
. "$here/private_pulse.sh"
if start_private_pulse "$work/pulse"; then
  backends+=(pulseaudio)
  envs[pulseaudio]="SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=unix:$work/pulse/native"
fi

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'; }
field() { awk -F= -v k="$1" '$1 == k { print $2 }'; }

echo "date=$(date -u +%Y-%m-%dT%H:%M:%SZ)"
echo "load_average=$(cut -d' ' -f1-3 /proc/loadavg)"
declare -A med
for backend in "${backends[@]}"; do
  for run in $(seq "$runs"); do
    # shellcheck disable=SC2086
    env ${envs[$backend]} "$cost" >"$work/speaker.$backend.$run" 2>/dev/null
    # shellcheck disable=SC2086
    env ${envs[$backend]} "$cost" --peer >"$work/peer.$backend.$run" 2>/dev/null || true
    if [ -n "$before" ]; then
      # shellcheck disable=SC2086
      env ${envs[$backend]} "$before" >"$work/before.$backend.$run" 2>/dev/null || true
    fi
  done
  for key in tone_cpu_ms_per_s tone_wakeups_per_s open_quiet_cpu_ms_per_s open_quiet_wakeups_per_s \
    closing_cpu_ms open_and_first_half_second_cpu_ms first_tone_after_rest_ms; do
    med[$backend.$key]=$(cat "$work"/speaker."$backend".* | field "$key" | median)
    [ -z "$before" ] || med[before.$backend.$key]=$(cat "$work"/before."$backend".* | field "$key" | median)
  done
  for key in peer_tone_cpu_ms_per_s peer_tone_wakeups_per_s; do
    med[$backend.$key]=$(cat "$work"/peer."$backend".* | field "$key" | median)
  done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b + 0 == 0) print ""; else printf "%.2f", a / b }'; }
line="| backend | tone: CPU ms/s / wake-ups/s | tone / dummy | tone / SDL peer"
line+=" | open, quiet: CPU ms/s / wake-ups/s | open, quiet / dummy | closing: CPU ms"
line+=" | opening and first 0.5 s: CPU ms | first tone after rest waits | SDL peer: CPU ms/s / wake-ups/s"
rule="|---|---|---|---|---|---|---|---|---|---|"
if [ -n "$before" ]; then
  line+=" | before: tone CPU ms/s / wake-ups/s | before: first tone waits"
  rule+="---|---|"
fi
echo "$line |"
echo "$rule"
for b in "${backends[@]}"; do
  row="| $b | ${med[$b.tone_cpu_ms_per_s]} / ${med[$b.tone_wakeups_per_s]}"
  row+=" | $(ratio "${med[$b.tone_cpu_ms_per_s]}" "${med[dummy.tone_cpu_ms_per_s]}")"
  row+=" | $(ratio "${med[$b.tone_cpu_ms_per_s]}" "${med[$b.peer_tone_cpu_ms_per_s]}")"
  row+=" | ${med[$b.open_quiet_cpu_ms_per_s]} / ${med[$b.open_quiet_wakeups_per_s]}"
  row+=" | $(ratio "${med[$b.open_quiet_cpu_ms_per_s]}" "${med[dummy.open_quiet_cpu_ms_per_s]}")"
  row+=" | ${med[$b.closing_cpu_ms]} | ${med[$b.open_and_first_half_second_cpu_ms]}"
  row+=" | ${med[$b.first_tone_after_rest_ms]} ms"
  row+=" | ${med[$b.peer_tone_cpu_ms_per_s]} / ${med[$b.peer_tone_wakeups_per_s]}"
  if [ -n "$before" ]; then
    row+=" | ${med[before.$b.tone_cpu_ms_per_s]} / ${med[before.$b.tone_wakeups_per_s]}"
    row+=" | ${med[before.$b.first_tone_after_rest_ms]} ms"
  fi
  echo "$row |"
done
