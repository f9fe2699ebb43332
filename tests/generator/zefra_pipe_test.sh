#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real zefra fed through a pipe: the year file it writes, its lines, its exit codes.
set -euo pipefail
zefra="${DIARIX_BINARY_DIR:?DIARIX_BINARY_DIR names the build folder}/zefra"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export XDG_DATA_HOME="$data"
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(printf 'c1990' | "$zefra" 2>/dev/null) || fail "exit status $? for c1990"
file="$data/diarix/drive_c/diarix/1990"
[ -f "$file" ] || fail "no $file"
[ "$(stat -c %s "$file")" -eq 359660 ] || fail "size $(stat -c %s "$file")"
[ "$(stat -c %a "$file")" = 600 ] || fail "mode $(stat -c %a "$file")"
[ "$(stat -c %a "$data/diarix/drive_c/diarix")" = 700 ] || fail "folder mode"
# Every record's length byte (each 70th byte) is 0.
used=$(od -An -v -tu1 -w70 "$file" | awk '$1 != 0' | wc -l)
[ "$used" -eq 0 ] || fail "$used records with a length"
grep -qx 'Datei fuer das Jahr C:1990 ist fertig erstellt.' <<<"$out" || fail "closing line: $out"
grep -qx 'Dateijahr                  : 1990' <<<"$out" || fail "year line: $out"

# Sound through ALSA on a machine without a sound card: silence, and nothing said about it.
said=$(printf 'c1991' | SDL_AUDIODRIVER=alsa "$zefra" 2>&1 >/dev/null) || fail "exit status for c1991"
if grep -q 'ALSA lib' <<<"$said"; then fail "the sound library spoke: $said"; fi

# The same year again: the first file becomes the backup.
printf 'x' | dd of="$file" bs=1 seek=0 conv=notrunc status=none
printf 'c1990' | "$zefra" >/dev/null 2>&1 || fail "second run"
[ "$(head -c1 "$file.BAK")" = x ] || fail "backup does not hold the first file"
[ "$(head -c1 "$file" | od -An -tu1 | tr -d ' ')" = 0 ] || fail "new file not empty"

# A drive without a folder, and input that ends before the year does.
set +e
out=$(printf 'b1990' | "$zefra" 2>/dev/null); status=$?
set -e
[ "$status" -eq 3 ] || fail "drive B: exit status $status"
grep -qx 'Runtime error 3: Path not found (B:1990)' <<<"$out" || fail "drive B report: $out"
set +e
printf 'a19' | "$zefra" >/dev/null 2>&1; status=$?
set -e
[ "$status" -eq 130 ] || fail "end of input: exit status $status"
# A refused year and then the end of input: no file, the reason on standard error, status 1.
set +e
said=$(printf 'c1500' | "$zefra" 2>&1 >/dev/null); status=$?
set -e
[ "$status" -eq 1 ] || fail "refused year: exit status $status"
grep -qF 'zefra: the year "1500" was refused (a year from 1583 on is needed); no file was written' \
  <<<"$said" || fail "refused year: $said"
[ ! -e "$data/diarix/drive_c/diarix/1500" ] || fail "a file for 1500"
echo "zefra through a pipe: all checks held"
