#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The source package of debian/ as a distribution builds it: dpkg-buildpackage -us -uc on a copy
# of the tree makes the source package, diarix and diarix-dbgsym; lintian finds no error and no
# warning on any of them; the programs carry the hardening flags, and the package holds every
# file CMake installed, whatever programs there are. Skipped (77) without dpkg-buildpackage,
# debhelper or the build dependencies.
#   debian_source_package_test.sh <source folder> <version>
set -euo pipefail
source_dir=$1
version=$2
command -v dpkg-buildpackage >/dev/null && command -v dh >/dev/null ||
  { echo "skipped: needs dpkg-dev and debhelper"; exit 77; }
(cd "$source_dir" && dpkg-checkbuilddeps) >/dev/null 2>&1 || { echo "skipped: build dependencies missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The tree as a checkout has it, without anyone's build folders.
tree=$work/diarix-$version
mkdir -p "$tree"
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -I{} sh -c '[ -e "{}" ] && printf "%s\0" "{}"' | xargs -0 cp --parents -t "$tree")
else
  (cd "$source_dir" && tar --exclude='./build*' --exclude='./obj-*' -cf - .) | tar -xf - -C "$tree"
fi

(cd "$tree" && DEB_BUILD_OPTIONS="parallel=${DIARIX_BUILD_JOBS:-4}" dpkg-buildpackage -us -uc) \
  >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; fail "dpkg-buildpackage"; }
arch=$(dpkg --print-architecture)
deb=$work/diarix_${version}_$arch.deb
dbgsym=$work/diarix-dbgsym_${version}_$arch.deb
changes=$work/diarix_${version}_$arch.changes
for file in "$deb" "$dbgsym" "$changes" "$work/diarix_$version.dsc"; do
  [ -f "$file" ] || fail "no $(basename "$file"): $(ls "$work")"
done

lintian --fail-on error,warning "$changes" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian found errors or warnings"; }
grep -v 'running with root privileges' "$work/lintian.log" || true

[ "$(dpkg-deb -f "$deb" Homepage)" = "https://diarix.org/" ] || fail "Homepage: $(dpkg-deb -f "$deb" Homepage)"
[ "$(dpkg-deb -f "$deb" Suggests)" = "cups, cups-client" ] || fail "Suggests: $(dpkg-deb -f "$deb" Suggests)"
grep -q 'libsdl2' <<<"$(dpkg-deb -f "$deb" Depends)" || fail "no library dependencies from dpkg-shlibdeps"

# Every file CMake installed is in the package.
packaged=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\.||')
manifest=$(ls "$tree"/obj-*/install_manifest.txt) || fail "no install manifest of the build"
missing=()
while IFS= read -r path; do
  path=${path#"$tree/debian/diarix"}
  [ -n "$path" ] || continue
  grep -qxF "$path" <<<"$packaged" || missing+=("$path")
done <"$manifest"
[ ${#missing[@]} -eq 0 ] || fail "installed by CMake, not in the package: ${missing[*]}"

grep -qxF /usr/share/locale/de/LC_MESSAGES/diarix.mo <<<"$packaged" ||
  fail "the German catalogue is not in the package"

# Each program: position-independent, full RELRO, stack protector and fortified calls.
dpkg-deb -x "$deb" "$work/root"
programs=0
for program in "$work"/root/usr/bin/*; do
  name=$(basename "$program")
  programs=$((programs + 1))
  readelf -h "$program" | grep -q 'Type: *DYN' || fail "$name is not position-independent"
  readelf -l "$program" | grep -q GNU_RELRO || fail "$name has no RELRO"
  readelf -d "$program" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || fail "$name is not bound now"
  symbols=$(readelf --dyn-syms -W "$program")
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
  grep -Eq '__[a-z_]+_chk@' <<<"$symbols" || fail "$name calls no fortified function"
done
[ "$programs" -ge 4 ] || fail "only $programs programs in /usr/bin"
echo "diarix_${version} built from its source package: $programs programs, lintian clean"
