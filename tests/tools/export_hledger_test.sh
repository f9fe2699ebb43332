#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real hledger reads diarix-export's CSV through the rules file the project installs
# (data/diarix.csv.rules, the one docs/EXPORT.md shows): each line with an amount is one
# transaction on its day, lines without an amount and unreadable amounts are none. Skipped (77)
# without hledger.
#   export_hledger_test.sh <diarix-export> <source folder>
set -euo pipefail
export_tool=$1
source_dir=$2
rules=$source_dir/data/diarix.csv.rules
command -v hledger >/dev/null || { echo "skipped: hledger is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The documentation shows the rules file as it is, apart from its licence line.
doc_block=$(awk '/diarix.csv.rules.* \(copy it to change it\):$/ { want = 1; next }
  want && /^```$/ { if (inside) exit; inside = 1; next } inside' "$source_dir/docs/EXPORT.md")
[ "$doc_block" = "$(grep -v 'SPDX-License-Identifier' "$rules")" ] ||
  fail "docs/EXPORT.md shows other rules than $rules"

# 2 January 1990: bread 2.50 (line 1), wages -100 (line 2), a note without an amount (line 3);
# 3 January: an amount the diary cannot read (line 1).
year=$work/1990
head -c 359660 /dev/zero >"$year"
record() {  # day of the year (1 = 1 January), line, text and amount with its 0x7f
  printf "\\x$(printf %02x ${#3})%s" "$3" | dd of="$year" bs=1 seek=$((($1 * 14 + $2 - 1) * 70)) \
    conv=notrunc status=none
}
record 1 1 $'Brot\x7f2.5'
record 1 2 $'Lohn\x7f-100'
record 1 3 $'Notiz\x7f'
record 2 1 $'Kaputt\x7fx1'
"$export_tool" --format csv "$year" >"$work/1990.csv" 2>"$work/export.err" || true
grep -q 'Kaputt' "$work/1990.csv" || fail "the unreadable amount is not in the CSV: $(cat "$work/1990.csv")"

print=$(hledger -f "$work/1990.csv" --rules-file "$rules" print) || fail "hledger print"
grep -q '^1990-01-02 Brot' <<<"$print" || fail "no transaction for Brot: $print"
grep -q '^1990-01-02 Lohn' <<<"$print" || fail "no transaction for Lohn: $print"
! grep -q 'Notiz\|Kaputt' <<<"$print" || fail "a line without a readable amount became a transaction: $print"
balance=$(hledger -f "$work/1990.csv" --rules-file "$rules" balance --flat --no-total) ||
  fail "hledger balance"
grep -Eq '^ *-97\.50 +expenses:diary$' <<<"$balance" || fail "expenses:diary: $balance"
grep -Eq '^ *97\.50 +assets:cash$' <<<"$balance" || fail "assets:cash: $balance"
echo "hledger reads the export through $(basename "$rules")"
