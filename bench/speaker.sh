#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The speaker's cost on every SDL audio backend there is (none, dummy, disk, ALSA on a null
# device, PulseAudio on a private server with a null sink), each beside the SDL peer on the same
# backend (bench/speaker_cost.cpp --peer: SDL's default buffer, the device open throughout), all
# in one run. CPU and wake-ups per second while a tone sounds and in the 1.5 s after it (the stream lingers a
# second, then closes), and
# how long the first tone after that waited for its stream.
#   bench/speaker.sh [build folder] [runs, default 3]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${2:-3}
cost=$build/bench/speaker_cost
[ -x "$cost" ] || { echo "missing $cost: build speaker_cost" >&2; exit 1; }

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
echo "| backend | tone: CPU ms/s / wake-ups/s | 1.5 s after: CPU ms/s / wake-ups/s | opening and first 0.5 s: CPU ms | first tone after rest | SDL peer: CPU ms/s / wake-ups/s |"
echo "|---|---|---|---|---|---|"
for backend in "${backends[@]}"; do
  for run in $(seq "$runs"); do
    # shellcheck disable=SC2086
    env ${envs[$backend]} "$cost" >"$work/speaker.$backend.$run" 2>/dev/null
    # shellcheck disable=SC2086
    env ${envs[$backend]} "$cost" --peer >"$work/peer.$backend.$run" 2>/dev/null || true
  done
  m() { cat "$work"/"$1"."$backend".* | field "$2" | median; }
  echo "| $backend | $(m speaker tone_cpu_ms_per_s) / $(m speaker tone_wakeups_per_s) |" \
    "$(m speaker after_tone_cpu_ms_per_s) / $(m speaker after_tone_wakeups_per_s) |" \
    "$(m speaker open_and_first_half_second_cpu_ms) |" \
    "$(m speaker first_tone_after_rest_ms) ms |" \
    "$(m peer peer_tone_cpu_ms_per_s) / $(m peer peer_tone_wakeups_per_s) |"
done
