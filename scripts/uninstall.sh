#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Removes what install.sh installed from a build: every file of CMake's install_manifest.txt,
# then the folders that install made, when they are empty now.
#   scripts/uninstall.sh <build folder>
set -euo pipefail
build=$1
manifest="$build/install_manifest.txt"
folders="$build/install_folders.txt"
destdir_file="$build/install_destdir.txt"
if [ ! -f "$manifest" ]; then
  echo "uninstall: nothing was installed from $build (no $manifest)" >&2
  exit 1
fi
destdir=
[ -f "$destdir_file" ] && destdir=$(cat "$destdir_file")
while IFS= read -r file || [ -n "$file" ]; do  # the last line has no line end
  [ -n "$file" ] || continue
  rm -f -- "$destdir$file"
done <"$manifest"
if [ -f "$folders" ]; then
  # Deepest first, so a folder is empty when its turn comes.
  sort -r "$folders" | while IFS= read -r folder; do
    if [ -n "$folder" ] && [ -d "$folder" ]; then rmdir --ignore-fail-on-non-empty -- "$folder"; fi
  done
fi
rm -f -- "$manifest" "$folders" "$destdir_file"
