#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs into a temporary DESTDIR, runs the installed export and find tools, renders every man page,
# validates the AppStream metainfo, then uninstalls: nothing of ours may be left, not even a
# folder, while a folder that was there before stays with what it held.
set -euo pipefail
source_dir=$1
build_dir=$2
version=$3
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# Someone else's file in a folder the install also uses.
mkdir -p "$dest/usr/share/applications"
echo other >"$dest/usr/share/applications/other.desktop"

make -s -C "$source_dir" install BUILD="$build_dir" DESTDIR="$dest" PREFIX=/usr >/dev/null
for program in diarix zefra lpt2pdf diarix-export diarix-find diarix-sync diarix-merge; do
  [ -x "$dest/usr/bin/$program" ] || fail "missing $program"
  page="$dest/usr/share/man/man1/$program.1.gz"
  [ -f "$page" ] || fail "missing man page $program.1.gz"
  rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  grep -q "NAME" <<<"$rendered" || fail "$program.1 does not render"
  zgrep -q "^\.TH .*\"diarix $version\"" "$page" || fail "$program.1 lacks version $version"
done
grep -q -- "--format" <<<"$("$dest/usr/bin/diarix-export" --help)"
grep -q -- "--on-this-day" <<<"$("$dest/usr/bin/diarix-find" --help)"
grep -q -- "init URL" <<<"$("$dest/usr/bin/diarix-sync" --help)"
[ -f "$dest/usr/share/applications/diarix.desktop" ] || fail "no desktop entry"
[ -f "$dest/usr/share/diarix/diarix.csv.rules" ] || fail "no hledger rules"
icons="$dest/usr/share/icons/hicolor"
[ -f "$icons/scalable/apps/diarix.svg" ] || fail "no scalable icon"
for size in 16 32 48 128 256; do
  grep -q "PNG image data, $size x $size," <<<"$(file "$icons/${size}x${size}/apps/diarix.png")" ||
    fail "no $size px icon"
done
metainfo=$(ls "$dest"/usr/share/metainfo/*.metainfo.xml) || fail "no metainfo"
appstreamcli validate --no-net --pedantic "$metainfo" >"$dest/validate.log" 2>&1 ||
  { cat "$dest/validate.log"; fail "the metainfo does not validate"; }
rm "$dest/validate.log"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo lacks release $version"
for element in '<url type="homepage">' '<developer_name>' '<screenshot type="default">'; do
  grep -qF "$element" "$metainfo" || fail "the metainfo lacks $element"
done
grep -q "<launchable type=\"desktop-id\">diarix.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch the desktop entry"
[ -f "$dest/usr/share/doc/diarix/NOTICE" ] || fail "no NOTICE"
catalogue="$dest/usr/share/locale/de/LC_MESSAGES/diarix.mo"
[ -f "$catalogue" ] || fail "no German catalogue"
grep -q 'kein Bildschirm' <<<"$(msgunfmt "$catalogue")" || fail "the German catalogue lacks its messages"
# The installed programs find the catalogue installed beside them, in the German locale the
# build made for the tests.
if [ -f "$build_dir/test-locales/de_DE.UTF-8/LC_CTYPE" ]; then
  said=$(LOCPATH="$build_dir/test-locales" LC_ALL=de_DE.UTF-8 "$dest/usr/bin/diarix-find" --bogus 2>&1 ||
    true)
  grep -q 'unbekannte Option' <<<"$said" || fail "the installed diarix-find says: $said"
fi

make -s -C "$source_dir" uninstall BUILD="$build_dir"
left=$(cd "$dest" && find . -mindepth 1 | sort)
expected=$(printf '%s\n' ./usr ./usr/share ./usr/share/applications ./usr/share/applications/other.desktop)
[ "$left" = "$expected" ] || fail "uninstall left: $(comm -23 <(echo "$left") <(echo "$expected") | tr '\n' ' ')"
make -s -C "$source_dir" uninstall BUILD="$build_dir" 2>/dev/null && fail "a second uninstall found something"
echo "install and uninstall ok"
