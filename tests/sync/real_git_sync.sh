#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two machines share one diary through a bare git repository: each a home of its own (HOME and
# the XDG folders), `diarix-sync init` on both, then lines on different days, different lines of
# one day, the same line of one day changed on both, and the same line typed alike on both,
# synced both ways and a third round: the two year files end byte for byte the same and hold
# every line. Then a day with no empty line left (its line goes to rescue.txt, exit 1), a remote
# that moves during a push, a machine joining with years of its own, a second sync at once, a
# year file gone from one folder, what is never committed, and a damaged year file that cannot
# be merged.
#   real_git_sync.sh <folder of the programs> <year-lines>
set -euo pipefail
bin=$1
lines=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

git init --quiet --bare "$work/remote.git"
# machine NAME: the environment of that machine's programs.
machine() {
  local home="$work/$1"
  mkdir -p "$home"
  env -u GIT_DIR -u GIT_WORK_TREE HOME="$home" XDG_DATA_HOME="$home/data" \
    XDG_STATE_HOME="$home/state" XDG_CONFIG_HOME="$home/config" GIT_CONFIG_NOSYSTEM=1 \
    PATH="$bin:$PATH" "${@:2}"
}
folder() { echo "$work/$1/data/diarix/drive_c/diarix"; }
year_file() { echo "$(folder "$1")/1990"; }
set_line() { "$lines" set "$(year_file "$1")" "${@:2}"; }
# sync NAME EXPECTED: diarix-sync on that machine, which must end with that status.
sync() {
  local status=0
  machine "$1" diarix-sync >"$work/$1.out" 2>"$work/$1.err" || status=$?
  [ "$status" -eq "$2" ] || { cat "$work/$1.err"; fail "diarix-sync on $1: exit $status, not $2"; }
}
day() { "$lines" day "$(year_file "$1")" "$2"; }

# Machine a has the year already and the first line; it sets up the shared repository.
printf 'c1990' | machine a zefra >/dev/null
set_line a 2.1.1990 1 "Neujahrsbesuch" "12.50"
machine a diarix-sync init "$work/remote.git" >/dev/null 2>"$work/a.err" ||
  { cat "$work/a.err"; fail "init on a"; }
# Machine b starts with an empty diary folder and takes the year from the remote.
machine b diarix-sync init "$work/remote.git" >/dev/null 2>"$work/b.err" ||
  { cat "$work/b.err"; fail "init on b"; }
cmp -s "$(year_file a)" "$(year_file b)" || fail "b did not get a's year file"

# Both write: on different days, on different lines of 5 January, the same line of 10 January
# differently, and the same line of 12 January alike.
set_line a 3.1.1990 1 "Kino mit Anna" "9"
set_line b 4.1.1990 1 "Zug nach Bern" "48.20"
set_line a 5.1.1990 1 "Post"
set_line b 5.1.1990 2 "Bank" "-100"
set_line a 10.1.1990 2 "Bus" "2.40"
set_line b 10.1.1990 2 "Taxi" "31"
set_line a 12.1.1990 1 "Geburtstag Eva"
set_line b 12.1.1990 1 "Geburtstag Eva"
sync a 0
sync b 0
sync a 0
# A third round changes nothing more.
sync b 0
sync a 0
cmp -s "$(year_file a)" "$(year_file b)" || fail "the year files differ after the sync"
[ "$(git -C "$(folder a)" rev-parse HEAD)" = "$(git -C "$(folder b)" rev-parse HEAD)" ] ||
  fail "the two machines hold different commits"
[ "$(git -C "$(folder a)" status --porcelain)" = "" ] || fail "a has uncommitted changes"

expect_day() {
  local got
  got=$(day a "$1" | grep -v '^[0-9]*||$' || true)
  [ "$got" = "$2" ] || fail "$1 holds:"$'\n'"$got"$'\n'"expected:"$'\n'"$2"
}
expect_day 2.1.1990 "1|Neujahrsbesuch|12.50"
expect_day 3.1.1990 "1|Kino mit Anna|9"
expect_day 4.1.1990 "1|Zug nach Bern|48.20"
expect_day 5.1.1990 $'1|Post|\n2|Bank|-100'
# b merged a's pushed change: b's own line stays, a's goes to the first empty line.
expect_day 10.1.1990 $'1|Bus|2.40\n2|Taxi|31'
expect_day 12.1.1990 "1|Geburtstag Eva|"
subjects=$(git -C "$(folder a)" log --format=%s)
grep -q '^diarix: 1990 from ' <<<"$subjects" || fail "no commit named after its year: $subjects"

# 20 January full on a; b changes its first line: that line of a has nowhere to go on its day.
for n in $(seq 1 14); do set_line a 20.1.1990 "$n" "Zeile $n von a"; done
sync a 0
set_line b 20.1.1990 1 "Zeile 1 von b"
sync b 1
grep -q 'Zeile 1 von a' "$work/b.err" || fail "the rescued line is not on stderr: $(cat "$work/b.err")"
grep -q '20.1.1990 line 1' "$work/b.err" || fail "the rescued line's date is not on stderr"
# The driver's rescue file is the one the diary of that drives folder keeps beside its journal.
rescue_files=("$work"/b/state/diarix/drives-*/rescue.txt)
[ "${#rescue_files[@]}" -eq 1 ] && [ -f "${rescue_files[0]}" ] ||
  fail "no rescue.txt in the drives folder's state folder: ${rescue_files[*]}"
grep -q 'Zeile 1 von a' "${rescue_files[0]}" || fail "the line is not in rescue.txt"
sync a 0
cmp -s "$(year_file a)" "$(year_file b)" || fail "the year files differ after the rescue"
[ "$(day a 20.1.1990 | head -n 2)" = $'1|Zeile 1 von b|\n2|Zeile 2 von a|' ] ||
  fail "20 January: $(day a 20.1.1990 | head -n 2)"

# One sync at a time: a second one waits within its limit, then gives up without a change.
exec {held}<"$(folder a)/.git"
flock "$held"
status=0
machine a diarix-sync --timeout 1 >/dev/null 2>"$work/a.err" || status=$?
exec {held}<&-
[ "$status" -eq 5 ] || fail "a second sync: exit $status, not 5"
grep -q 'another diarix-sync' "$work/a.err" || fail "the second sync does not say why"

# The remote moves while b pushes: a third machine's commit lands first (the remote's own hook
# puts it on main during b's push). b's push is refused, b fetches, merges and pushes again.
machine c diarix-sync init "$work/remote.git" >/dev/null 2>"$work/c.err" ||
  { cat "$work/c.err"; fail "init on c"; }
set_line c 25.1.1990 1 "von c"
git -C "$(folder c)" commit --quiet -am "c's line"
git -C "$(folder c)" push --quiet origin HEAD:refs/heads/pending
cat >"$work/remote.git/hooks/pre-receive" <<'HOOK'
#!/bin/sh
[ -e moved ] && exit 0
touch moved
env -u GIT_QUARANTINE_PATH git update-ref refs/heads/main refs/heads/pending
HOOK
chmod +x "$work/remote.git/hooks/pre-receive"
set_line b 25.1.1990 2 "von b"
sync b 0
rm "$work/remote.git/hooks/pre-receive"
[ -e "$work/remote.git/moved" ] || fail "the remote did not move"
git -C "$work/remote.git" show main:1990 >"$work/remote-1990"
[ "$("$lines" day "$work/remote-1990" 25.1.1990 | head -n 2)" = $'1|von c|\n2|von b|' ] ||
  fail "after the remote moved: $("$lines" day "$work/remote-1990" 25.1.1990 | head -n 2)"
sync a 0

# A machine that already has year files joins: its years are kept, merged with the remote's.
printf 'c1990' | machine d zefra >/dev/null
printf 'c1989' | machine d zefra >/dev/null
set_line d 2.1.1990 1 "Neujahr auf d"
"$lines" set "$(folder d)/1989" 31.12.1989 1 "Silvester"
machine d diarix-sync init "$work/remote.git" >/dev/null 2>"$work/d.err" ||
  { cat "$work/d.err"; fail "init on d"; }
[ "$(day d 2.1.1990 | head -n 2)" = $'1|Neujahr auf d|\n2|Neujahrsbesuch|12.50' ] ||
  fail "d's 2 January after joining: $(day d 2.1.1990 | head -n 2)"
expect_day_of() { [ "$(day "$1" "$2" | head -n 1)" = "$3" ] || fail "$1 $2: $(day "$1" "$2" | head -n 1)"; }
expect_day_of d 25.1.1990 "1|von c|"
sync a 0
[ "$("$lines" day "$(folder a)/1989" 31.12.1989 | head -n 1)" = "1|Silvester|" ] ||
  fail "d's 1989 did not reach a"
cmp -s "$(year_file a)" "$(year_file d)" || fail "a and d hold different 1990s"

# A year file gone from one folder comes back there and stays on the others.
mv "$(year_file b)" "$work/1990.b"
sync b 0
grep -q '1990 was missing here' "$work/b.err" || fail "the missing year is not told: $(cat "$work/b.err")"
cmp -s "$(year_file a)" "$(year_file b)" || fail "b's year file did not come back whole"
[ "$(git -C "$work/remote.git" ls-tree --name-only main | grep -c '^1990$')" -eq 1 ] ||
  fail "the remote lost 1990"

# A sync killed in the middle of a merge: its merge state and an old index lock are left. The
# next one takes the merged files as they stand and goes on.
set_line b 26.1.1990 1 "vor dem Abbruch"
sync b 0
set_line a 26.1.1990 2 "auf a"
git -C "$(folder a)" commit --quiet -am "a's line"
git -C "$(folder a)" fetch --quiet origin
git -C "$(folder a)" -c core.hooksPath=/dev/null merge --quiet --no-edit origin/main
git -C "$(folder a)" reset --quiet --soft HEAD~1   # as if the merge had not been committed
git -C "$(folder a)" rev-parse origin/main >"$(folder a)/.git/MERGE_HEAD"
touch -d '10 minutes ago' "$(folder a)/.git/index.lock"
sync a 0
[ ! -e "$(folder a)/.git/index.lock" ] || fail "the stale index lock is still there"
[ "$(day a 26.1.1990 | head -n 2)" = $'1|vor dem Abbruch|\n2|auf a|' ] ||
  fail "after the cut-short merge: $(day a 26.1.1990 | head -n 2)"
sync b 0
cmp -s "$(year_file a)" "$(year_file b)" || fail "the year files differ after the cut-short merge"

# Backups and other files of the folder stay on their machine.
cp "$(year_file a)" "$(folder a)/1990.BAK"
echo note >"$(folder a)/notes.txt"
sync a 0
tracked=$(git -C "$(folder a)" ls-files | sort | tr '\n' ' ')
[ "$tracked" = ".gitattributes .gitignore 1989 1990 " ] || fail "tracked: $tracked"
git -C "$(folder a)" config merge.diarix.driver | grep -q 'diarix-merge %O %A %B' ||
  fail "no merge driver configured"

# A damaged year file made on both sides cannot be merged: the merge is undone, nothing pushed,
# and each machine keeps its own commit and file.
head -c 700 /dev/zero >"$(folder a)/1991"
sync a 0
head -c 1400 /dev/zero >"$(folder b)/1991"
sync b 4
grep -q 'not year files of one size' "$work/b.err" || fail "no reason given: $(cat "$work/b.err")"
[ ! -e "$(folder b)/.git/MERGE_HEAD" ] || fail "the merge was left half done"
[ "$(stat -c %s "$(folder b)/1991")" -eq 1400 ] || fail "b's own 1991 was changed"
[ "$(git -C "$(folder b)" log -1 --format=%s)" = "diarix: 1991 from $(hostname -s)" ] ||
  fail "b's commit is gone: $(git -C "$(folder b)" log -1 --format=%s)"
echo "git sync of two machines ok"
