#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The programs' messages in the language the locale asks for: each row runs once in the C locale
# (English) and once in German (LANG=de_DE.UTF-8 with the locale the build made for the tests),
# and what the stream says must match that language's pattern and not the other's. Then the
# variables gettext weighs (LC_ALL over LC_MESSAGES over LANG; LANGUAGE only beside a locale
# that is not C) on one message. Without a display, with a fresh empty home for every run.
#   message_language_test.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
locales=$build/test-locales
if [ ! -f "$locales/de_DE.UTF-8/LC_CTYPE" ]; then
  echo "skipped: no de_DE.UTF-8 locale for the tests in $locales (localedef and the locales package)"
  exit 77
fi
fail=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs program with arguments in a fresh home, input from $input; what it wrote is in
# $work/run.out and $work/run.err. The environment's locale variables are those given first.
run() {  # env-assignments... -- program arguments...
  local assignments=()
  while [ "$1" != -- ]; do assignments+=("$1"); shift; done
  shift
  local home=$work/home
  rm -rf "$home"
  mkdir -p "$home/config/diarix"
  [ -z "${config:-}" ] || printf '%s\n' "$config" >"$home/config/diarix/diarix.conf"
  (cd "$home" && env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LC_MESSAGES -u LANGUAGE -u LANG \
    HOME="$home" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    XDG_CONFIG_HOME="$home/config" SDL_AUDIODRIVER=dummy LOCPATH="$locales" "${assignments[@]}" \
    "$build/$1" "${@:2}" <<<"$input" >"$work/run.out" 2>"$work/run.err") || true
}

# program | arguments | input | stream | English pattern | German pattern (extended regular
# expressions); HOME in the arguments is the run's home.
rows='
diarix        | --bogus              |       | err | unknown option .--bogus.           | unbekannte Option .--bogus.
diarix        | --date 31.02.1990    |       | err | takes an existing day              | nimmt einen Tag, den es gibt
diarix        | --help               |       | out | ^Usage: diarix                     | ^Aufruf: diarix
diarix        |                      |       | err | ^diarix: no screen: neither DISPLAY nor WAYLAND_DISPLAY is set$ | ^diarix: kein Bildschirm: weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt$
zefra         | extra                |       | err | unexpected argument .extra.        | unerwartetes Argument .extra.
zefra         |                      | b1990 | out | Runtime error 3: Path not found \(B:1990\) | Laufzeitfehler 3: Pfad nicht gefunden \(B:1990\)
zefra         |                      | c0000 | err | the year "0000" was refused        | das Jahr .0000. wurde abgelehnt
diarix-export | HOME/1990            |       | err | 1990 cannot be opened: No such file | 1990 kann nicht geöffnet werden: Datei oder Verzeichnis nicht gefunden
diarix-export | --format xml         |       | err | --format takes csv                 | --format nimmt csv
diarix-find   | --folder HOME/none a |       | err | none cannot be read                | none kann nicht gelesen werden
diarix-find   |                      |       | err | nothing to find                    | nichts zu finden
diarix-sync   | init                 |       | err | init takes one URL                 | init nimmt eine URL
diarix-merge  | a b c                |       | err | BASE a: .*; nothing merged$        | BASE a: .*; nichts zusammengeführt$
diarix-merge  | --help               |       | out | ^Usage: diarix-merge               | ^Aufruf: diarix-merge
lpt2pdf       | HOME/LPT1            |       | err | LPT1: no such file                 | LPT1: keine solche Datei
lpt2pdf       | -o HOME/a.pdf -      | a     | out | a\.pdf: 1 page$                    | a\.pdf: 1 Seite$
lpt2pdf       | -o HOME/a.pdf -      | PAGES | out | a\.pdf: 2 pages$                   | a\.pdf: 2 Seiten$
'

trim() { sed -e 's/^ *//' -e 's/ *$//' <<<"$1"; }
check() {  # what stream pattern other-pattern
  if ! grep -Eq -- "$3" "$work/run.$2"; then
    echo "FAIL: $1: std$2 does not match /$3/"
  elif grep -Eq -- "$4" "$work/run.$2"; then
    echo "FAIL: $1: std$2 also matches the other language's /$4/"
  else
    return 0
  fi
  sed -n 's/^/  out: /;1,4p' "$work/run.out"
  sed -n 's/^/  err: /;1,4p' "$work/run.err"
  fail=1
}
while IFS='|' read -r program arguments given stream english german; do
  program=$(trim "$program")
  [ -n "$program" ] || continue
  arguments=$(trim "$arguments")
  given=$(trim "$given")
  stream=$(trim "$stream")
  english=$(trim "$english")
  german=$(trim "$german")
  read -r -a words <<<"${arguments//HOME/$work/home}"
  input=$given
  [ "$given" = PAGES ] && input=$(printf 'one\r\n\fzwei\r\n')
  config=
  run LANG=C -- "$program" "${words[@]}"
  check "$program $arguments (C)" "$stream" "$english" "$german"
  run LANG=de_DE.UTF-8 -- "$program" "${words[@]}"
  check "$program $arguments (de_DE.UTF-8)" "$stream" "$german" "$english"
done <<<"$rows"

# The configuration's bad lines, told before the screen is found missing.
input=
config='colour = blue'
run LANG=C -- diarix
check "diarix.conf (C)" err 'diarix.conf:1: unknown key "colour", the line is ignored$' 'Zeile'
run LANG=de_DE.UTF-8 -- diarix
check "diarix.conf (de_DE.UTF-8)" err 'diarix.conf:1: unbekannter Schlüssel »colour«, die Zeile wird übergangen$' 'ignored'
config=

# git runs the merge driver in the C locale; the driver speaks the language diarix-sync passed on.
run LC_ALL=C DIARIX_MESSAGES_LOCALE=de_DE.UTF-8 -- diarix-merge a b c
check "diarix-merge under git" err 'nichts zusammengeführt$' 'nothing merged'

# The variables as gettext weighs them, on diarix's refusal of an option.
english='unknown option'
german='unbekannte Option'
while IFS='|' read -r variables language; do
  variables=$(trim "$variables")
  [ -n "$variables" ] || continue
  language=$(trim "$language")
  read -r -a assignments <<<"$variables"
  run "${assignments[@]}" -- diarix --bogus
  if [ "$language" = de ]; then
    check "$variables" err "$german" "$english"
  else
    check "$variables" err "$english" "$german"
  fi
done <<<'
LANG=de_DE.UTF-8                              | de
LANG=C LC_MESSAGES=de_DE.UTF-8                | de
LANG=de_DE.UTF-8 LC_MESSAGES=C                | en
LANG=de_DE.UTF-8 LC_ALL=C                     | en
LANG=C LC_ALL=de_DE.UTF-8                     | de
LANG=de_DE.UTF-8 LANGUAGE=en                  | en
LANG=C LANGUAGE=de                            | en
LANG=de_AT.UTF-8                              | en
'
[ "$fail" -eq 0 ] && echo "every message spoke the language of its locale"
exit "$fail"
