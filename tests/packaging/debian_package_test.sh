#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make deb, then the package as a user gets it: lintian finds no error, apt-get installs it into
# this machine, the programs run from /usr/bin, and apt-get remove leaves none of its files.
# Needs root (or sudo without a password); skipped (77) without, or when a diarix package is
# installed already, which this test must not replace.
#   debian_package_test.sh <source folder> <version>
set -euo pipefail
source_dir=$1
version=$2
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || { echo "skipped: needs root or sudo -n"; exit 77; }
  sudo="sudo -n"
fi
export DEBIAN_FRONTEND=noninteractive
apt=($sudo apt-get -y -q -o DPkg::Lock::Timeout=120)
work=$(mktemp -d)
installed_here=0
cleanup() {
  [ "$installed_here" -eq 0 ] || "${apt[@]}" remove diarix >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
status() { dpkg-query -W -f='${Status}' diarix 2>/dev/null || true; }

# One run at a time on this machine: the package is installed into the one /usr.
exec 9>/tmp/diarix-debian-package-test.lock
flock 9
state=$(status)
if grep -q 'installed' <<<"$state" && ! grep -q 'not-installed' <<<"$state"; then
  echo "skipped: a diarix package is installed on this machine already"
  exit 77
fi

make -s -C "$source_dir" deb DEB_BUILD="$work/build" JOBS="${DIARIX_BUILD_JOBS:-4}" >"$work/make.log" 2>&1 ||
  { tail -30 "$work/make.log"; fail "make deb"; }
deb="$work/build/diarix_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/build"/*.deb 2>/dev/null)"

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian found errors"; }
grep -v 'running with root privileges' "$work/lintian.log" || true

[ "$(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)" = "diarix $version" ] ||
  fail "control names $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)"
grep -q 'libsdl2' <<<"$(dpkg-deb -f "$deb" Depends)" || fail "no library dependencies from dpkg-shlibdeps"

(cd "$work/build" && "${apt[@]}" install "./$(basename "$deb")") >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get install"; }
installed_here=1
files=$(dpkg -L diarix)

[ "$(/usr/bin/diarix --version)" = "diarix $version" ] || fail "diarix --version: $(/usr/bin/diarix --version)"
data="$work/data"
mkdir -p "$data"
printf 'c1990' | XDG_DATA_HOME="$data" /usr/bin/zefra >/dev/null || fail "zefra through a pipe"
[ "$(stat -c %s "$data/diarix/drive_c/diarix/1990")" -eq 359660 ] || fail "zefra's year file"
grep -q '^Usage: diarix-export' <<<"$(/usr/bin/diarix-export --help)" || fail "diarix-export --help"
grep -q '^Usage: diarix-find' <<<"$(/usr/bin/diarix-find --help)" || fail "diarix-find --help"
for program in diarix-sync diarix-merge; do
  grep -q "^Usage: $program" <<<"$(/usr/bin/$program --help)" || fail "$program --help"
done
[ "$(man -w diarix)" = /usr/share/man/man1/diarix.1.gz ] || fail "man diarix: $(man -w diarix)"
for path in /usr/share/doc/diarix/copyright /usr/share/applications/diarix.desktop \
  /usr/share/icons/hicolor/256x256/apps/diarix.png /usr/share/metainfo/org.diarix.diarix.metainfo.xml \
  /usr/share/locale/de/LC_MESSAGES/diarix.mo; do
  [ -f "$path" ] || fail "not installed: $path"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  /usr/share/doc/diarix/copyright || fail "the copyright file is not in Debian's format"

"${apt[@]}" remove diarix >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get remove"; }
installed_here=0
left=()
while IFS= read -r path; do
  if [ -f "$path" ] || [ -L "$path" ]; then left+=("$path"); fi
done <<<"$files"
[ -d /usr/share/doc/diarix ] && left+=(/usr/share/doc/diarix)
[ ${#left[@]} -eq 0 ] || fail "apt-get remove left: ${left[*]}"
state=$(status)
grep -q 'not-installed' <<<"$state" || [ -z "$state" ] || fail "package state after remove: $(status)"
echo "diarix_${version} installed, run and removed"
