#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every GoogleTest case is one ctest test: a case that runs as a test of its own (labelled real,
# with its display and environment) is left out of its program's discovered cases, where it would
# only ever be skipped.
#   tests_registered_once_test.sh <build folder>
set -euo pipefail
tests=$(ctest --test-dir "$1" --show-only=json-v1)
filters=$(grep -o '"--gtest_filter=[^"]*"' <<<"$tests" | sort)
[ -n "$filters" ] || { echo "FAIL: no GoogleTest cases found in $1"; exit 1; }
twice=$(uniq -d <<<"$filters")
[ -z "$twice" ] || { echo "FAIL: registered more than once: $twice"; exit 1; }
echo "$(wc -l <<<"$filters") cases, each registered once"
