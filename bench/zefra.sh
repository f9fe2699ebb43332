#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zefra's year file against dd writing the same 359,660 bytes into the same folder, one run after
# the other: zefra_bench (zefra whole on the scripted console, its pauses on the virtual clock,
# and the bare system calls), then dd as 5138 writes of 70 bytes and as one write, each with and
# without fsync at the end (zefra makes its file durable before it reports it done).
#   bench/zefra.sh [build folder] [dd runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${2:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

TMPDIR=$work "$build/bench/zefra_bench" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$work/bench.csv"
# Median real time in microseconds of one benchmark from the CSV.
median_us() { awk -F, -v name="\"$1_median\"" '$1 == name { print $3 }' "$work/bench.csv"; }
zefra_us=$(median_us BM_Zefra/real_time)
echo "zefra_us=$zefra_us"
echo "write70_fsync_us=$(median_us BM_Write70/fsync:1/real_time)"
echo "write70_us=$(median_us BM_Write70/fsync:0/real_time)"
echo "write_whole_fsync_us=$(median_us BM_WriteWhole/fsync:1/real_time)"
echo "write_whole_us=$(median_us BM_WriteWhole/fsync:0/real_time)"

# dd's own figure for the copy ("..., 0.00621 s, ..."), which leaves out its start-up; the median
# of `runs` runs, in microseconds.
dd_us() {
  for _ in $(seq "$runs"); do
    rm -f "$work/dd.out"
    LC_ALL=C dd if=/dev/zero of="$work/dd.out" "$@" 2>&1 >/dev/null |
      awk -F, '/copied/ { split($3, t, " "); print t[1] * 1e6 }'
  done | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f\n", v[int((NR + 1) / 2)] }'
}
for variant in "70 5138" "359660 1"; do
  set -- $variant
  plain=$(dd_us bs="$1" count="$2")
  synced=$(dd_us bs="$1" count="$2" conv=fsync)
  echo "dd_bs$1_us=$plain"
  echo "dd_bs$1_fsync_us=$synced"
  echo "ratio_zefra_to_dd_bs$1_fsync=$(awk -v a="$zefra_us" -v b="$synced" 'BEGIN { printf "%.2f", a / b }')"
done
