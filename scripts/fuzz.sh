#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets of fuzz/ with clang (coverage, AddressSanitizer, UBSan) and runs
# each for a bounded time on its corpus. New inputs go to a scratch folder, not into the
# repository's small seed corpus; a crash leaves its input in the build folder and makes the
# script fail.
#
#   scripts/fuzz.sh                  # every target, FUZZ_SECONDS (60) each
#   FUZZ_SECONDS=600 scripts/fuzz.sh fuzz_diary_keys
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${FUZZ_BUILD:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  TARGETS=(fuzz_split_record fuzz_parse_real fuzz_parse_integer fuzz_format_fixed fuzz_diary_keys
           fuzz_export_year fuzz_printer_stream)
fi

[ -f "$BUILD/build.ninja" ] ||
  CC=clang CXX=clang++ cmake -S fuzz -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C "$BUILD" "${TARGETS[@]}"

# The diary target's YearFile lives in memory where it can: every input rewrites it.
scratch_root=$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/diarix-fuzz.XXXXXX")
trap 'rm -rf "$scratch_root"' EXIT
export DIARIX_FUZZ_DIR=$scratch_root

failed=0
for target in "${TARGETS[@]}"; do
  scratch="$BUILD/corpus/$target"
  artifacts="$BUILD/artifacts/$target/"
  mkdir -p "$scratch" "$artifacts"
  options=()
  # Key sequences need room to reach the commands' inner states; libFuzzer starts short.
  [ "$target" = fuzz_diary_keys ] && options=(-max_len=1024)
  # A whole year file is 360,644 bytes with the four bytes that choose the year and range.
  [ "$target" = fuzz_export_year ] && options=(-max_len=400000)
  # Printer streams: long enough for a line past its character bound and a data block.
  [ "$target" = fuzz_printer_stream ] && options=(-max_len=16384)
  echo "== $target: ${SECONDS_EACH} s"
  if ! "$BUILD/$target" -max_total_time="$SECONDS_EACH" -print_final_stats=1 "${options[@]}" \
      -artifact_prefix="$artifacts" "$scratch" "fuzz/corpus/$target" 2>"$BUILD/$target.log"; then
    echo "!! $target found a crash; input in $artifacts, log in $BUILD/$target.log"
    failed=1
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$BUILD/$target.log" || true
done
exit $failed
