#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every tracked source, script, build and man page file names its licence in its first lines,
# so a file added later cannot ship without it.
set -euo pipefail
source_dir=$1
cd "$source_dir"
if ! files=$(git ls-files 2>/dev/null); then
  echo "not a git checkout: nothing to check"
  exit 0
fi
checked=0
missing=()
while IFS= read -r file; do
  [ -f "$file" ] || continue
  case "$file" in
    *.cpp | *.h | *.c | *.in | *.sh | *.cmake | CMakeLists.txt | */CMakeLists.txt | Makefile | \
      *.1 | *.desktop | *.supp | *.xml) ;;
    *) [ "$(head -c 2 "$file" | tr -d '\000')" = '#!' ] || continue ;;  # any other script
  esac
  checked=$((checked + 1))
  grep -q 'SPDX-License-Identifier: MIT' <<<"$(head -n 3 "$file")" || missing+=("$file")
done <<<"$files"
if [ ${#missing[@]} -gt 0 ]; then
  printf 'no SPDX-License-Identifier line in the first 3 lines of:\n'
  printf '  %s\n' "${missing[@]}"
  exit 1
fi
[ "$checked" -gt 0 ] || { echo "no files found to check"; exit 1; }
echo "SPDX lines in all $checked files"
