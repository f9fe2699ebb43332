#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The line merge of a whole year file, and the month's save that reads, merges and writes what
# differs against the save that wrote every record, measured in one run of merge_bench (medians
# of 5 repetitions), with the saves' ratios.
#   bench/merge.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

TMPDIR=$work "$build/bench/merge_bench" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$work/bench.csv"
# Median real time in microseconds of one benchmark from the CSV.
median_us() { awk -F, -v name="\"$1_median\"" '$1 == name { print $3 }' "$work/bench.csv"; }
echo "merge_three_way_us=$(median_us BM_MergeYearFileThreeWay)"
echo "merge_symmetric_us=$(median_us BM_MergeYearFileSymmetric)"
for every in 0 1; do
  merging=$(median_us "BM_SaveMonth/write_all:0/every_line:$every/real_time")
  writing=$(median_us "BM_SaveMonth/write_all:1/every_line:$every/real_time")
  echo "save_every_line_${every}_merging_us=$merging"
  echo "save_every_line_${every}_write_all_us=$writing"
  echo "save_every_line_${every}_ratio=$(awk -v a="$merging" -v b="$writing" 'BEGIN { printf "%.2f", a / b }')"
done
