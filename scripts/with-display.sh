#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command with an X display: the user's own, or a private Xvfb started for it.
#   with-display.sh <command> [<argument>...]
# Sourced, it only defines start_xvfb, for scripts that bring up X servers of their own.

# Starts Xvfb with one screen of <geometry> (e.g. 1280x1024x24) on a display number the server
# finds free itself: with -displayfd it takes the first number whose lock it can make and writes
# the number once it accepts connections, so runs side by side never take the same one. Sets
# xvfb_pid, and DISPLAY (exported); fails when no server is up within 10 s.
start_xvfb() {
  local geometry=$1 number_file number= _
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    # A whole line: the server is up.
    IFS= read -r number <"$number_file" && break
    number=
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  if [ -z "$number" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    echo "$0: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$number"
}

[ "${BASH_SOURCE[0]}" = "$0" ] || return 0

set -euo pipefail
if [ -n "${DISPLAY:-}" ] || ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"
fi
start_xvfb 1920x1080x24
trap 'kill $xvfb_pid 2>/dev/null && wait $xvfb_pid 2>/dev/null || true' EXIT
"$@"
