#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The programs build with the tests switched off and the test libraries out of reach, so
# `make run` needs only the runtime and build packages.
set -euo pipefail
source_dir=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$build/configure.log" ||
  { cat "$build/configure.log"; exit 1; }
ninja -C "$build" -j "${DIARIX_BUILD_JOBS:-4}" diarix zefra lpt2pdf diarix-export diarix-find diarix-sync diarix-merge >"$build/build.log" ||
  { tail -40 "$build/build.log"; exit 1; }
for program in diarix zefra lpt2pdf diarix-export diarix-find diarix-sync diarix-merge; do
  [ -x "$build/$program" ] || { echo "$program was not built"; exit 1; }
done
if grep -qi 'gtest\|gmock\|benchmark' "$build/build.ninja"; then
  echo "the build without tests still refers to a test library:"
  grep -i -m5 'gtest\|gmock\|benchmark' "$build/build.ninja"
  exit 1
fi
echo "the programs built without the tests"
