#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The terminal diary's cost per key: bytes sent to the terminal and CPU time, for Down keys typed
# one by one (the line cursor moves: two cells change), against the plain ncurses program that redraws
# one line per key (bench/curses_peer) and, for the CPU, against the window edition. Each runs
# in a private tmux server at 80 x 25 behind script(1), which logs every byte it writes to its
# terminal; CPU time is the sum of the threads' schedstat, in nanoseconds.
#   bench/terminal.sh [build folder] [keys]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
keys=${2:-1000}
[ -n "${DISPLAY:-}" ] || exec "$here/../scripts/with-display.sh" "$0" "$@"
export LC_ALL=C
work=$(mktemp -d)
socket=diarix-bench-$$
t() { tmux -L "$socket" -f /dev/null "$@"; }
window_pid=
cleanup() {
  t kill-server 2>/dev/null || true
  if [ -n "$window_pid" ]; then kill "$window_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

cpu_ns() {  # pid: CPU time of all its threads so far
  cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%d", s }'
}
# Waits until `what` (a command printing a number) stays the same for a second.
settle() {
  local last now
  last=$("$@")
  for _ in $(seq 60); do
    sleep 1
    now=$("$@")
    [ "$now" = "$last" ] && return 0
    last=$now
  done
}
# One key at a time, as typed: keys that come together are drawn once, after the last of them.
send_keys() {  # session count
  for _ in $(seq "$2"); do
    t send-keys -t "$1" Down
    sleep 0.004
  done
}

run_in_terminal() {  # name command...
  local name=$1
  shift
  t new-session -d -s "$name" -x 80 -y 25 \
    script -q -f -c "echo \$\$ >'$work/$name.pid'; exec $(printf '%q ' "$@")" "$work/$name.log"
  sleep 2
  local pid
  pid=$(cat "$work/$name.pid")
  sleep 11  # the speaker's rest after its last tone
  local bytes0 cpu0 bytes1 cpu1
  bytes0=$(stat -c %s "$work/$name.log")
  cpu0=$(cpu_ns "$pid")
  send_keys "$name" "$keys"
  settle stat -c %s "$work/$name.log"
  bytes1=$(stat -c %s "$work/$name.log")
  cpu1=$(cpu_ns "$pid")
  echo "$(((bytes1 - bytes0) * 1000 / keys)) $(((cpu1 - cpu0) / keys))"
  t send-keys -t "$name" Escape Escape
}

home=$work/home
mkdir -p "$home"
export XDG_DATA_HOME=$home XDG_STATE_HOME=$home/state XDG_CONFIG_HOME=$home/config
export SDL_AUDIODRIVER=dummy TERM=tmux-256color
read -r diary_millibytes diary_ns < <(run_in_terminal diary env -u DISPLAY LC_ALL=C.UTF-8 \
  "$build/diarix" --terminal --date 15.06.1990)
read -r peer_millibytes peer_ns < <(run_in_terminal peer "$build/bench/curses_peer")

"$build/diarix" --date 15.06.1991 &
window_pid=$!
window=$(timeout 20 xdotool search --sync --name '^Diarix$' | head -n 1)
sleep 12
cpu0=$(cpu_ns "$window_pid")
for _ in $(seq $((keys / 100))); do
  xdotool key --window "$window" --delay 6 $(for _ in $(seq 100); do printf 'Down '; done)
done
settle cpu_ns "$window_pid"
cpu1=$(cpu_ns "$window_pid")
window_ns=$(((cpu1 - cpu0) / keys))
xdotool key --window "$window" Escape
sleep 0.3
xdotool key --window "$window" Escape
wait "$window_pid" || true
window_pid=

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo "keys=$keys"
echo "terminal_bytes_per_key=$(ratio "$diary_millibytes" 1000)"
echo "curses_peer_bytes_per_key=$(ratio "$peer_millibytes" 1000)"
echo "bytes_ratio_to_curses_peer=$(ratio "$diary_millibytes" "$peer_millibytes")"
echo "terminal_cpu_us_per_key=$(ratio "$diary_ns" 1000)"
echo "curses_peer_cpu_us_per_key=$(ratio "$peer_ns" 1000)"
echo "window_cpu_us_per_key=$(ratio "$window_ns" 1000)"
echo "cpu_ratio_to_curses_peer=$(ratio "$diary_ns" "$peer_ns")"
echo "cpu_ratio_to_window=$(ratio "$diary_ns" "$window_ns")"
