#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real diarix-export on the diary folder: default input, a year, a damaged file (reported on
# standard error with its name and record, readable part exported, exit 1), a FIFO refused without
# blocking, a backup read by its leading year, files left unchanged.
set -euo pipefail
export_tool=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home"
folder="$home/diarix/drive_c/diarix"
mkdir -p "$folder"
# 1990 whole (5138 empty records) with one line on 2 January; 1991 cut after 20 records.
head -c 359660 /dev/zero > "$folder/1990"
printf '\x08Brot\x7f2.5' | dd of="$folder/1990" bs=1 seek=$((14 * 70)) conv=notrunc status=none
head -c $((20 * 70 + 10)) /dev/zero > "$folder/1991"
printf '\x06Milch\x7f' | dd of="$folder/1991" bs=1 seek=$((3 * 70)) conv=notrunc status=none
before=$(sha256sum "$folder/1990" "$folder/1991")

out=$("$export_tool" 1990)
[ "$out" = $'date,line,text,amount,value,unreadable\r\n1990-01-02,1,Brot,2.5,2.50,0\r' ] ||
  { echo "unexpected CSV: $out"; exit 1; }

set +e
all=$("$export_tool" --format markdown 2>"$home/err")
status=$?
set -e
[ $status -eq 1 ] || { echo "damaged file: exit $status, expected 1"; exit 1; }
grep -q "1991 is damaged: it ends in record 20" "$home/err" || { cat "$home/err"; exit 1; }
grep -q "## Dienstag, 2. 1.1990" <<<"$all"
grep -q "## Dienstag, 1. 1.1991" <<<"$all"
grep -q "Milch" <<<"$all"

# A named file that is not there is a missing file (1), as a year of the folder is, not a wrong
# command line (2).
set +e
"$export_tool" "$home/nowhere/1990" >/dev/null 2>"$home/err"
status=$?
set -e
[ $status -eq 1 ] || { echo "missing named file: exit $status, expected 1"; exit 1; }
grep -q "nowhere/1990 cannot be opened: No such file or directory" "$home/err" || { cat "$home/err"; exit 1; }
if "$export_tool" --format xml >/dev/null 2>&1; then echo "bad format accepted"; exit 1; fi
if "$export_tool" -o "$folder/1990" 1990 2>/dev/null; then echo "wrote over a year file"; exit 1; fi
# A FIFO without a writer must not block the open; a backup is read by its leading year.
mkfifo "$home/1990.fifo"
set +e
timeout 10 "$export_tool" "$home/1990.fifo" >/dev/null 2>"$home/err"
status=$?
set -e
[ $status -eq 1 ] || { echo "FIFO: exit $status, expected 1 (124: it blocked)"; exit 1; }
grep -q "1990.fifo is not a regular file" "$home/err" || { cat "$home/err"; exit 1; }
cp "$folder/1990" "$folder/1990.BAK.2"
[ "$("$export_tool" --from=1990-01-01 --to=1990-01-31 1990.BAK.2 | tail -n 1)" = \
  $'1990-01-02,1,Brot,2.5,2.50,0\r' ] || { echo "backup not read as 1990"; exit 1; }
[ "$before" = "$(sha256sum "$folder/1990" "$folder/1991")" ] || { echo "a year file changed"; exit 1; }
echo "export command line ok"
