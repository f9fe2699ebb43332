#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The programs' command lines, one row per case: exit status, the stream that answers and what
# it must say; the other stream stays empty. A refused command line (exit status 2) also points
# to --help. Every row runs without a display, with end of input
# on standard input and a fresh empty home, which must still be empty afterwards: no window, no
# dialogue, no file.
#   command_line_test.sh <folder of the programs> <version>
set -euo pipefail
bin=$1
version=$2
fail=0

# program | arguments | exit status | out or err | extended regular expression (VERSION: $version)
rows='
diarix        | --help                 | 0 | out | ^Usage: diarix .*--date
diarix        | -h                     | 0 | out | ^Usage: diarix
diarix        | --version              | 0 | out | ^diarix VERSION$
diarix        | --date=24.12.1990 --version | 0 | out | ^diarix VERSION$
diarix        | --bogus                | 2 | err | unknown option .--bogus.
diarix        | -x                     | 2 | err | unknown option .-x.
diarix        | extra                  | 2 | err | unexpected argument .extra.
diarix        | --date                 | 2 | err | --date needs a day
diarix        | --date 31.02.1990      | 2 | err | not .31\.02\.1990.
diarix        | --date 1990-13-01      | 2 | err | not .1990-13-01.
diarix        | --date 24.12.90        | 2 | err | not .24\.12\.90.
diarix        | --date 1979-12-31      | 2 | err | from 1980 to 2100
zefra         | --help                 | 0 | out | ^Usage: zefra
zefra         | --version              | 0 | out | ^zefra \(diarix\) VERSION$
zefra         | --bogus                | 2 | err | unknown option .--bogus.
zefra         | -q                     | 2 | err | unknown option .-q.
zefra         | c1990                  | 2 | err | unexpected argument .c1990.
diarix-export | --help                 | 0 | out | ^Usage: diarix-export
diarix-export | --version              | 0 | out | ^diarix-export \(diarix\) VERSION$
diarix-export | --bogus                | 2 | err | unknown option .--bogus.
diarix-export | --from                 | 2 | err | --from
diarix-find   | --help                 | 0 | out | ^Usage: diarix-find
diarix-find   | --version              | 0 | out | ^diarix-find \(diarix\) VERSION$
diarix-find   | --bogus                | 2 | err | unknown option .--bogus.
diarix-find   |                        | 2 | err | nothing to find
diarix-find   | --amount 5..1          | 2 | err | --amount takes
diarix-find   | --on-this-day=30.02    | 2 | err | --on-this-day takes
diarix-find   | --from 31.02.1990 a    | 2 | err | not .31\.02\.1990.
diarix-sync   | --help                 | 0 | out | ^Usage: diarix-sync
diarix-sync   | --version              | 0 | out | ^diarix-sync \(diarix\) VERSION$
diarix-sync   | --bogus                | 2 | err | unknown option .--bogus.
diarix-sync   | init                   | 2 | err | init takes one URL
diarix-sync   | pull                   | 2 | err | unknown command .pull.
diarix-sync   | --timeout 0            | 2 | err | --timeout takes 1 to 600 seconds
diarix-merge  | --help                 | 0 | out | ^Usage: diarix-merge
diarix-merge  | --version              | 0 | out | ^diarix-merge \(diarix\) VERSION$
diarix-merge  | --bogus a b c          | 2 | err | unknown option .--bogus.
diarix-merge  | a b                    | 2 | err | BASE OURS THEIRS
lpt2pdf       | --help                 | 0 | out | ^Usage: lpt2pdf
lpt2pdf       | --version              | 0 | out | ^lpt2pdf \(diarix\) VERSION$
lpt2pdf       | --bogus                | 2 | err | unknown option .--bogus.
lpt2pdf       | -o                     | 2 | err | -o needs a value
'

trim() { sed -e 's/^ *//' -e 's/ *$//' <<<"$1"; }
while IFS='|' read -r program arguments status stream pattern; do
  program=$(trim "$program")
  [ -n "$program" ] || continue
  arguments=$(trim "$arguments")
  status=$(trim "$status")
  stream=$(trim "$stream")
  pattern=$(trim "$pattern")
  pattern=${pattern//VERSION/$version}
  home=$(mktemp -d)
  read -r -a words <<<"$arguments"
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL LC_MESSAGES=C HOME="$home" XDG_DATA_HOME="$home/data" \
    XDG_CONFIG_HOME="$home/config" SDL_AUDIODRIVER=dummy \
    "$bin/$program" "${words[@]}" </dev/null >"$home.out" 2>"$home.err"
  got=$?
  set -e
  answer="$home.$stream"
  other="$home.out"
  [ "$stream" = out ] && other="$home.err"
  problem=
  if [ "$got" -ne "$status" ]; then
    problem="exit status $got, not $status"
  elif ! grep -Eq -- "$pattern" "$answer"; then
    problem="std$stream does not match /$pattern/"
  elif [ "$status" -eq 2 ] && ! grep -q -- "Try '$program --help'" "$home.err"; then
    problem="stderr does not point to $program --help"
  elif [ -s "$other" ]; then
    problem="the other stream is not empty"
  elif [ -n "$(ls -A "$home")" ]; then
    problem="files were made: $(cd "$home" && find . -mindepth 1 | sed -n 1,3p | tr '\n' ' ')"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL: $program $arguments: $problem"
    sed -n 's/^/  out: /;1,5p' "$home.out"
    sed -n 's/^/  err: /;1,5p' "$home.err"
    fail=1
  fi
  rm -rf "$home" "$home.out" "$home.err"
done <<<"$rows"
[ "$fail" -eq 0 ] && echo "every command line answered as it should"
exit "$fail"
