#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the diary; creates this year's empty YearFile first when it is missing.
set -euo pipefail
build="${1:-build}"
data="${XDG_DATA_HOME:-}"
case "$data" in /*) ;; *) data="$HOME/.local/share" ;; esac
year=$(date +%Y)
if [ ! -e "$data/diarix/drive_c/diarix/$year" ]; then
  printf 'c%s' "$year" | "$build/zefra" >/dev/null
fi
exec "$build/diarix"
