#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs a build under PREFIX (inside DESTDIR when set) and notes, beside CMake's list of the
# files it installed (install_manifest.txt, paths without DESTDIR), the DESTDIR and the folders
# it had to make, so that uninstall.sh can take away exactly what came.
#   DESTDIR=... scripts/install.sh <build folder> <prefix>
set -euo pipefail
build=$(cd "$1" && pwd)
prefix=$2
root="${DESTDIR:-}$prefix"
folders="$build/install_folders.txt"

existing() { [ -d "$root" ] && find "$root" -type d | sort || true; }
before=$(existing)
# cmake --install writes install_manifest.txt into the folder it runs in.
(cd "$build" && DESTDIR="${DESTDIR:-}" cmake --install . --prefix "$prefix")
made=$(comm -13 <(printf '%s\n' "$before") <(existing))
# The prefix itself, when this install made it.
[ -n "$before" ] || made=$(printf '%s\n%s\n' "$root" "$made")
# A second install keeps what the first one made.
{ [ -f "$folders" ] && cat "$folders"; printf '%s\n' "$made"; } | sed '/^$/d' | sort -u >"$folders.new"
mv "$folders.new" "$folders"
printf '%s\n' "${DESTDIR:-}" >"$build/install_destdir.txt"
