#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs into a temporary DESTDIR, runs the installed export tool and renders every man page,
# then uninstalls and checks that nothing of ours is left.
set -euo pipefail
source_dir=$1
build_dir=$2
version=$3
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
make -s -C "$source_dir" install BUILD="$build_dir" DESTDIR="$dest" PREFIX=/usr >/dev/null
for program in diarix zefra lpt2pdf diarix-export; do
  [ -x "$dest/usr/bin/$program" ] || { echo "missing $program"; exit 1; }
  page="$dest/usr/share/man/man1/$program.1"
  [ -f "$page" ] || { echo "missing man page $program.1"; exit 1; }
  rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  grep -q "NAME" <<<"$rendered" || { echo "$program.1 does not render"; exit 1; }
  grep -q "^\.TH .*\"diarix $version\"" "$page" || { echo "$program.1 lacks version $version"; exit 1; }
done
"$dest/usr/bin/diarix-export" --help | grep -q -- "--format"
[ -f "$dest/usr/share/applications/diarix.desktop" ]
[ -f "$dest/usr/share/icons/hicolor/scalable/apps/diarix.svg" ]
[ -f "$dest/usr/share/doc/diarix/NOTICE" ]
make -s -C "$source_dir" uninstall DESTDIR="$dest" PREFIX=/usr
left=$(find "$dest" -type f | wc -l)
[ "$left" -eq 0 ] || { echo "uninstall left files:"; find "$dest" -type f; exit 1; }
echo "install and uninstall ok"
