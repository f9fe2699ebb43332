#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every measurement of docs/PERFORMANCE.md in one run: the machine, diarix beside its peers (the
# SDL peer and xterm: start-up, memory, keys, idle after the speaker's rest), the real window
# through the SDL trace, diarix-export against python and cat, diarix-find against grep and the
# diary's Shift+F5 across 30 years, the scripted diary's keys per second, the line merge and the
# merging save, zefra against dd, and the terminal diary per key.
#   bench/run.sh [build folder] [idle seconds]
# The build folder needs diarix, diarix-export, diarix-find, bench/window_probe, bench/sdl_peer,
# bench/diary_bench, bench/merge_bench, bench/search_bench, bench/zefra_bench, bench/curses_peer
# and bench/sdl_trace.so (configure with -DCMAKE_BUILD_TYPE=RelWithDebInfo, as `make build`
# does).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
idle_s=${2:-30}

echo "== machine"
echo "date=$(date -u +%Y-%m-%dT%H:%M:%SZ)"
echo "nproc=$(nproc)"
echo "cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
echo "kernel=$(uname -r)"
echo "load_average=$(cut -d' ' -f1-3 /proc/loadavg)"
echo "build_type=$(awk -F= '/^CMAKE_BUILD_TYPE:/ { print $2 }' "$build/CMakeCache.txt")"
echo "commit=$(git -C "$here/.." rev-parse --short HEAD)"

echo "== peers"
"$here/peers.sh" "$build"

echo "== large screen"
"$here/large_screen.sh" "$build"

echo "== speaker"
"$here/speaker.sh" "$build"

echo "== export"
"$here/export.sh" "$build"

echo "== find"
"$here/find.sh" "$build"
"$build/bench/search_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  2>/dev/null | grep -E '^BM_.*_median '

echo "== scripted diary"
"$build/bench/diary_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  2>/dev/null | grep -E '^BM_.*(_median|_BigO|_RMS) '

echo "== merge"
"$here/merge.sh" "$build"

echo "== zefra"
"$here/zefra.sh" "$build"

echo "== window"
"$here/window.sh" "$build" "$idle_s"

echo "== terminal"
"$here/terminal.sh" "$build"
