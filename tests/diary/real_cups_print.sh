#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Printing through CUPS, end to end: a private cupsd (its own configuration, spool and socket in
# a temporary folder) with a cups-pdf virtual printer as its default; the real diarix, with
# `print-command = lpt2pdf - --print` in its configuration file, prints a day with F3 in an X
# window; the PDF cups-pdf writes must hold the day's lines (pdftotext), and LPT1 the day print.
#   real_cups_print.sh <diarix> <zefra> <lpt2pdf>
# cups-pdf works only when cupsd runs as root (it refuses to run otherwise) and reads its own
# configuration only from /etc/cups, so this test needs root: it writes
# /etc/cups/cups-pdf-<queue>.conf for its private queue and removes it at the end. Started by
# anyone else it is skipped (exit 77).
set -euo pipefail
diarix=$1
zefra=$2
lpt2pdf=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/real_diary_steps.sh"
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: cups-pdf needs a cupsd started as root"
  exit 77
fi
need_display "$0" "$@"
for tool in cupsd lpadmin lpstat pdftotext xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh --test)"
done
[ -x /usr/lib/cups/backend/cups-pdf ] || fail "cups-pdf is missing (printer-driver-cups-pdf)"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

work=$(mktemp -d)
chmod 755 "$work"  # cupsd's filters run as the user lp and need the way through
queue=diarix-test-$$
pdf_conf=/etc/cups/cups-pdf-$queue.conf
pid=
cupsd_pid=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  if [ -n "$cupsd_pid" ]; then
    kill -TERM "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -f "$pdf_conf"
  rm -rf "$work"
}
trap cleanup EXIT
on_fail() {
  echo "--- cupsd error_log (end)" >&2
  tail -n 40 "$work/cups/log/error_log" >&2 2>/dev/null || true
  echo "--- diarix" >&2
  cat "$work/diarix.out" >&2 2>/dev/null || true
}

# The private CUPS server.
c=$work/cups
mkdir -p "$c/conf" "$c/spool/tmp" "$c/cache" "$c/state" "$c/log" "$c/pdf"
cat >"$c/conf/cupsd.conf" <<CONF
Listen $c/socket
LogLevel info
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$c/conf/cups-files.conf" <<CONF
ServerRoot $c/conf
RequestRoot $c/spool
TempDir $c/spool/tmp
CacheDir $c/cache
StateDir $c/state
ErrorLog $c/log/error_log
AccessLog $c/log/access_log
PageLog $c/log/page_log
User lp
Group lp
SystemGroup root
CONF
cat >"$pdf_conf" <<CONF
Out $c/pdf
AnonDirName $c/pdf
Log $c/log
Grp root
CONF
cupsd -f -c "$c/conf/cupsd.conf" -s "$c/conf/cups-files.conf" 2>"$c/log/stderr" &
cupsd_pid=$!
export CUPS_SERVER=$c/socket
for _ in $(seq 100); do
  lpstat -r >/dev/null 2>&1 && break
  sleep 0.1
done
lpstat -r >/dev/null 2>&1 || { cat "$c/log/stderr" >&2; fail "the private cupsd did not start"; }
# The pdftops renderer keeps the text as text, so pdftotext can read it back.
lpadmin -p "$queue" -E -v "cups-pdf:/$queue" -P "$ppd" \
  -o pdftops-renderer-default=pdftops 2>/dev/null || fail "lpadmin could not add $queue"
lpadmin -d "$queue"

# The diary's files, its configuration, and a day with entries.
export HOME=$work  # no lpoptions of the user's
export XDG_DATA_HOME=$work/data
export XDG_CONFIG_HOME=$work/config
export SDL_AUDIODRIVER=dummy
export PATH=$(dirname "$lpt2pdf"):$PATH
mkdir -p "$XDG_CONFIG_HOME/diarix"
printf '# printing through CUPS\nprint-command = lpt2pdf - --print\n' \
  >"$XDG_CONFIG_HOME/diarix/diarix.conf"
make_year_file 1990
put_line() { put_record "$year_file" $((14 * 73 + $1 - 1)) "$2" "$3"; }  # line text amount, 15 March
put_line 1 "Wochenmarkt Brot und Obst" "23.40"
put_line 2 "Miete April" "-650"
put_line 5 "Kino mit Anna" "18"

"$diarix" --date 15.03.1990 >"$work/diarix.out" 2>&1 &
pid=$!
await_window 3
xdotool key --window "$window" F3

pdf=
for _ in $(seq 600); do  # cups-pdf renames the finished file into place
  pdf=$(ls "$c/pdf/"*.pdf 2>/dev/null | head -n 1 || true)
  [ -n "$pdf" ] && break
  sleep 0.1
done
[ -n "$pdf" ] || fail "no PDF from cups-pdf"
sleep 0.5
quit_with_esc_esc
grep -q 'DRUCKER\|print command' "$work/diarix.out" && fail "the print command failed"

text=$(pdftotext -layout "$pdf" -)
for expected in "Donnerstag, 15. 3.1990" "Wochenmarkt Brot und Obst" "23.40" "Miete April" \
  "-650.00" "Kino mit Anna" "18.00"; do
  grep -qF -- "$expected" <<<"$text" || { echo "$text" >&2; fail "the PDF lacks \"$expected\""; }
done
# The port file is written as ever: the whole day print, once.
lpt1=$XDG_DATA_HOME/diarix/LPT1
[ "$(grep -c 'Kino mit Anna' "$lpt1")" -eq 1 ] || fail "LPT1 does not hold the day print once"
# The job is titled by the day it holds (cups-pdf names the PDF by the title).
case "$(basename "$pdf")" in
  *15*3*1990*) ;;
  *) fail "the job's title is not the day's: $(basename "$pdf")" ;;
esac
# A printer CUPS does not know is named as such, not as a print service out of reach.
set +e
said=$("$lpt2pdf" - --print=nonexistent <"$lpt1" 2>&1)
status=$?
set -e
[ "$status" -eq 1 ] || fail "--print=nonexistent: exit status $status"
grep -qF 'printer nonexistent does not exist' <<<"$said" || fail "--print=nonexistent: $said"
echo "ok: F3 went to LPT1 and through lpt2pdf and CUPS into $(basename "$pdf")"
