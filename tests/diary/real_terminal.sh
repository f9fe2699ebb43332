#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real diarix on a terminal, inside a private tmux server, on a year made by the real zefra.
#   real_terminal.sh <case> <diarix> <zefra>
# screens: 80 x 25 and 120 x 40 show the header, the legend and the day's lines; a terminal too
#   small asks for room and the screen comes when it grows.
# same-as-window: one key script in the terminal and in the window (Xvfb when there is no
#   display) leaves the same year file and the same printer bytes.
# signals: SIGTERM, SIGHUP and SIGINT save the month and free the lock, the terminal given back;
#   lines written back from the journal are shown in a box after the title, and reported after
#   the screen; a crash (SIGSEGV, SIGABRT) gives the terminal back too.
# keys: umlauts typed reach the year file in code page 437, F3, Alt+F3 (both forms), F12.
# print-failures: a print command that cannot start or exits 3 flashes DRUCKER ?; the log and
#   standard error say why.
# ssh: the same under ssh -t to a private sshd on a loopback port; a killed ssh client saves the
#   month, frees the lock and leaves no diary behind; a normal end gives the client's terminal
#   back.
# terminals: TERM=linux, xterm-256color and screen work; TERM=dumb is refused; LANG=C draws the
#   lines in ASCII; NO_COLOR sends no colours; a second diary is refused.
set -euo pipefail
case_name=$1
diarix=$2
zefra=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/real_diary_steps.sh"
. "$here/real_terminal_steps.sh"
[ "$case_name" != same-as-window ] || need_display "$0" "$@"

export LC_ALL=C  # byte counts in this shell, not characters
work=$(mktemp -d)
pid=
cleanup() {
  stop_tmux
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
on_fail() { tmux_ list-sessions >&2 2>/dev/null || true; }

legend='F1:Datum · F2:Total · F3:Druck · F4:Leer · F5:Search · F6:Memzeile'
header='Freitag, 15. 6.1990'
records_of_june_15=$(((31 + 28 + 31 + 30 + 31 + 14) * 14))

# A home with the year 1990 and two lines on 15 June.
make_home() {  # home
  XDG_DATA_HOME=$1 make_year_file 1990
  put_record "$year_file" "$records_of_june_15" 'Wochenmarkt: Brot, K\204se' "23.40"
  put_record "$year_file" $((records_of_june_15 + 2)) "Kino mit Anna" "18"
}
year_of() { echo "$1/diarix/drive_c/diarix/1990"; }

case "$case_name" in
  screens)
    for size in 80x25 120x40; do
      home=$work/$size
      make_home "$home"
      start_terminal_diary "s$size" "$home" "${size%x*}" "${size#*x}" --date 15.06.1990
      await_screen "s$size" "$legend"
      await_screen "s$size" 'Kino mit Anna'
      shown=$(screen_of "s$size")
      grep -qF "$header" <<<"$shown" || fail "$size: no header"
      grep -qF 'Wochenmarkt: Brot, Käse' <<<"$shown" || fail "$size: line 1 missing"
      grep -qF 'Kino mit Anna' <<<"$shown" || fail "$size: line 3 missing"
      grep -qE '23\.40 +│' <<<"$shown" || fail "$size: amount of line 1 missing"
      grep -qF '┌──' <<<"$shown" || fail "$size: no box drawing"
      # The header centred in its box, the screen in the middle of a larger terminal.
      row=$(grep -F "$header" <<<"$shown")
      left=${row%%Freitag*}
      [ "${#left}" -ge 29 ] || fail "$size: header not centred: '$row'"
      if [ "$size" = 120x40 ]; then
        first=$(grep -n '┌' <<<"$shown" | head -n 1 | cut -d: -f1)
        [ "$first" -eq 8 ] || fail "120x40: the screen starts on row $first, not 8"
        grep -q '^                    ┌' <<<"$shown" || fail "120x40: not centred across"
      fi
      keys_to "s$size" Escape Escape
      ended_with "s$size" "$home" 0
    done
    # Too small: a line asking for room; grown, the screen.
    home=$work/small
    make_home "$home"
    start_terminal_diary small "$home" 70 20 --date 15.06.1990
    await_screen small 'mindestens 80 x 25'
    tmux_ resize-window -t small -x 90 -y 30
    await_screen small "$legend"
    screen_of small | grep -qF "$header" || fail "grown: no header"
    keys_to small Escape Escape
    ended_with small "$home" 0
    ;;

  same-as-window)
    # The script: a line typed, an amount, End across the month end, a line on 1 July, F1 to
    # Christmas, a line there, F2 and two keys, F3, Esc Esc.
    terminal_keys() {
      keys_to t Enter
      text_to t 'Brot und Butter'
      keys_to t Enter Right Enter
      text_to t '12,5'
      keys_to t Enter
      for _ in $(seq 16); do keys_to t End; done
      sleep 0.5
      keys_to t Left Enter
      text_to t 'Juli'
      keys_to t Enter F1
      text_to t '24121990'
      sleep 0.8
      keys_to t Enter
      text_to t 'Weihnachten'
      keys_to t Enter F2 Space Space F3
      sleep 0.5
      keys_to t Escape Escape
    }
    window_keys() {
      w() { xdotool key --window "$window" "$@"; sleep 0.12; }
      wt() { xdotool type --window "$window" --delay 30 "$1"; sleep 0.2; }
      w Return
      wt 'Brot und Butter'
      w Return
      w Right
      w Return
      wt '12,5'
      w Return
      for _ in $(seq 16); do w End; done
      sleep 0.5
      w Left
      w Return
      wt 'Juli'
      w Return
      w F1
      wt '24121990'
      sleep 0.8
      w Return
      wt 'Weihnachten'
      w Return
      w F2
      w space
      w space
      w F3
      sleep 0.5
      w Escape
      sleep 0.3
      w Escape
    }
    make_home "$work/t"
    start_terminal_diary t "$work/t" 80 25 --terminal --date 15.06.1990
    await_screen t "$legend"
    sleep 1.8
    terminal_keys
    ended_with t "$work/t" 0

    make_home "$work/w"
    XDG_DATA_HOME=$work/w XDG_STATE_HOME=$work/w/state XDG_CONFIG_HOME=$work/w/config \
      SDL_AUDIODRIVER=dummy "$diarix" --date 15.06.1990 &
    pid=$!
    await_window 2.5
    window_keys
    ends_within 30 "the window"

    cmp "$(year_of "$work/t")" "$(year_of "$work/w")" || fail "the year files differ"
    [ -s "$work/t/diarix/LPT1" ] || fail "the terminal printed nothing"
    cmp "$work/t/diarix/LPT1" "$work/w/diarix/LPT1" || fail "the printer bytes differ"
    grep -qF 'Weihnachten' "$(year_of "$work/t")" || fail "the line of 24 December is missing"
    ;;

  signals)
    for signal in TERM HUP INT; do
      home=$work/$signal
      make_home "$home"
      start_terminal_diary "k$signal" "$home" 80 25 --terminal --date 15.06.1990
      await_screen "k$signal" "$legend"
      sleep 1.8
      keys_to "k$signal" Down Down Down Enter
      text_to "k$signal" "Zeile vor SIG$signal"
      keys_to "k$signal" Enter
      sleep 0.3
      diary=$(diary_pid_of "k$signal")
      [ -n "$diary" ] || fail "SIG$signal: no diary process"
      kill -"$signal" "$diary"
      ended_with "k$signal" "$home" 0
      grep -qF "Zeile vor SIG$signal" "$(year_of "$home")" ||
        fail "SIG$signal: the line is not in the year file"
      # Given back: the diary's screen is gone from the terminal, which echoes again.
      sleep 0.3
      ! screen_of "k$signal" | grep -qF "$legend" || fail "SIG$signal: the screen stayed"
      # The lock is free: the next diary starts and ends as usual.
      start_terminal_diary "n$signal" "$home" 80 25 --terminal --date 15.06.1990
      await_screen "n$signal" "$legend"
      keys_to "n$signal" Escape Escape
      ended_with "n$signal" "$home" 0
    done
    # A line left in the journal by a killed diary is written back at the next start; the diary
    # says so on standard error once its screen is gone, so the line stays on the terminal.
    home=$work/journal
    make_home "$home"
    start_terminal_diary j1 "$home" 80 25 --terminal --date 15.06.1990
    await_screen j1 'Kino mit Anna'
    sleep 0.5
    keys_to j1 Down Enter
    text_to j1 'Zeile im Journal'
    keys_to j1 Enter
    sleep 0.5
    kill -KILL "$(diary_pid_of j1)"
    ended_with j1 "$home" 137  # before the next diary's exit code goes to the same place
    TUI_STDERR_TO_PANE=1 start_terminal_diary j2 "$home" 80 25 --terminal --date 15.06.1990
    # After the title a box over the day screen says so too, naming the log; a key closes it
    # and does nothing else, and the day screen comes back whole.
    await_screen j2 'Weiter mit einer Taste'
    sleep 0.3
    shown=$(screen_of j2)
    grep -qF 'Diarix: Zeilen nachgetragen' <<<"$shown" || fail "the box has no title: $shown"
    grep -qF '1 Zeile eines früheren Laufs wurde aus dem Journal' <<<"$shown" ||
      fail "the box does not count the line: $shown"
    grep -qF "$home/state/diarix/diarix.log" <<<"$shown" || fail "the box names no log: $shown"
    keys_to j2 Down
    await_screen j2 'Zeile im Journal'
    sleep 0.3
    shown=$(screen_of j2)
    ! grep -qF 'Weiter mit einer Taste' <<<"$shown" || fail "the box stayed: $shown"
    grep -qF "$legend" <<<"$shown" || fail "the day screen did not come back whole: $shown"
    # Down closed the box only: the line cursor stands on line 1 still.
    grep -qE '→ *Wochenmarkt' <<<"$shown" || fail "the key that closed the box moved the cursor"
    keys_to j2 Escape Escape
    ended_with j2 "$home" 0
    sleep 0.3
    shown=$(screen_of j2)
    grep -qF 'written back from the journal' <<<"$shown" ||
      { echo "$shown" >&2; fail "the report of the journal is not on the terminal after the end"; }
    ! grep -qF "$legend" <<<"$shown" || fail "the screen stayed after the end"

    # A month that cannot be read (its year file a folder) is never written back: a line typed
    # there waits in the journal, and the report of it at the end stands on the terminal after
    # the screen is gone.
    home=$work/unwritable
    mkdir -p "$home/diarix/drive_c/diarix/1990"
    TUI_STDERR_TO_PANE=1 start_terminal_diary u "$home" 80 25 --terminal --date 15.06.1990
    await_screen u "$legend"
    sleep 6  # the flash of DATEI !!! lasts 4 s
    keys_to u Enter
    text_to u 'Zeile ohne Jahresdatei'
    keys_to u Enter
    await_screen u 'Zeile ohne Jahresdatei'
    keys_to u Escape Escape
    ended_with u "$home" 1 30
    sleep 0.3
    shown=$(screen_of u)
    grep -qE 'line of June 1990 (is|are) not in' <<<"$shown" ||
      { echo "$shown" >&2; fail "the report of the month not written is not on the terminal"; }

    # A crash gives the terminal back too.
    for signal in SEGV ABRT; do
      home=$work/$signal
      make_home "$home"
      start_terminal_diary "c$signal" "$home" 80 25 --terminal --date 15.06.1990
      await_screen "c$signal" 'Kino mit Anna'
      kill -"$signal" "$(diary_pid_of "c$signal")"
      ended_with "c$signal" "$home" $((128 + $(kill -l "$signal")))
      sleep 0.3
      ! screen_of "c$signal" | grep -qF "$legend" || fail "SIG$signal: the screen stayed"
    done
    ;;

  terminals)
    for term in linux xterm-256color screen; do
      home=$work/$term
      make_home "$home"
      TUI_ENV="TERM=$term" start_terminal_diary "t$term" "$home" 80 25 --terminal --date 15.06.1990
      await_screen "t$term" "F1:Datum"
      screen_of "t$term" | grep -qF "$header" || fail "TERM=$term: no header"
      keys_to "t$term" Escape Escape
      ended_with "t$term" "$home" 0
    done
    # A terminal that cannot place the cursor is refused, before anything is touched.
    home=$work/dumb
    mkdir -p "$home"
    TUI_ENV="TERM=dumb" start_terminal_diary dumb "$home" 80 25 --terminal
    ended_with dumb "$home" 1
    grep -qF 'TERM=dumb' "$home/stderr" || fail "TERM=dumb: no clear message"
    [ ! -e "$home/diarix/drive_c" ] || fail "TERM=dumb: the diary's folder was made"
    # Without UTF-8: the lines in ASCII.
    home=$work/ascii
    make_home "$home"
    TUI_ENV="LANG=C LC_ALL=C" start_terminal_diary ascii "$home" 80 25 --terminal --date 15.06.1990
    await_screen ascii 'F1:Datum'
    shown=$(screen_of ascii)
    grep -q '^+-----' <<<"$shown" || fail "LANG=C: no ASCII frame"
    ! grep -q '[┌│─]' <<<"$shown" || fail "LANG=C: box-drawing characters sent"
    keys_to ascii Escape Escape
    ended_with ascii "$home" 0
    # NO_COLOR: no colour sequences, the screen all the same.
    home=$work/plain
    make_home "$home"
    TUI_ENV="NO_COLOR=1" start_terminal_diary plain "$home" 80 25 --terminal --date 15.06.1990
    await_screen plain "$legend"
    ! tmux_ capture-pane -e -p -t plain | grep -q $'\e\\[[0-9;]*3[0-7]m' ||
      fail "NO_COLOR: colours sent"
    # A second diary on the same folder is refused while the first runs.
    TUI_ENV="XDG_DATA_HOME=$home" start_terminal_diary second "$work/second" 80 25 --terminal
    ended_with second "$work/second" 1
    grep -qF 'läuft schon' "$work/second/stderr" || fail "the second diary was not refused"
    keys_to plain Escape Escape
    ended_with plain "$home" 0
    ;;

  keys)
    home=$work/keys
    make_home "$home"
    start_terminal_diary keys "$home" 80 25 --terminal --date 15.06.1990
    await_screen keys 'Kino mit Anna'
    sleep 0.5
    keys_to keys Down Enter
    text_to keys 'Bäcker Straße'
    keys_to keys Enter
    await_screen keys 'Bäcker Straße'
    lpt1=$home/diarix/LPT1
    keys_to keys F3
    sleep 1
    day_print=$(stat -c %s "$lpt1")
    [ "$day_print" -gt 0 ] || fail "F3 printed nothing"
    # Alt+F3 as xterm sends it (a modifier in the sequence), then as Esc and F3.
    keys_to keys M-F3
    sleep 2
    month_print=$(($(stat -c %s "$lpt1") - day_print))
    [ "$month_print" -gt $((5 * day_print)) ] || fail "M-F3 printed no month ($month_print bytes)"
    tmux_ send-keys -t keys Escape F3
    sleep 2
    [ "$(stat -c %s "$lpt1")" -eq $((day_print + 2 * month_print)) ] ||
      fail "Esc F3 printed no month"
    keys_to keys F12
    sleep 1
    ls "$home"/diarix/screenshots/diarix_*.png >/dev/null 2>&1 || fail "F12 saved no picture"
    keys_to keys Escape Escape
    ended_with keys "$home" 0
    grep -qF "$(printf 'B\204cker Stra\341e')" "$(year_of "$home")" ||
      fail "the umlaut and the sharp s are not code page 437 in the year file"
    ;;

  print-failures)
    # A print command that cannot start and one that exits 3: the screen flashes DRUCKER ? as
    # for any printer failure, the log keeps the full reason.
    n=0
    for command in "diarix-no-such-print-command" "sh -c 'cat >/dev/null; exit 3'"; do
      n=$((n + 1))
      home=$work/print$n
      make_home "$home"
      mkdir -p "$home/config/diarix"
      printf 'print-command = %s\n' "$command" >"$home/config/diarix/diarix.conf"
      start_terminal_diary "p$n" "$home" 80 25 --date 15.06.1990
      await_screen "p$n" 'Kino mit Anna'
      sleep 0.5
      keys_to "p$n" F3
      await_screen "p$n" 'DRUCKER ?'
      sleep 4.5  # the flash's 4 s
      keys_to "p$n" Escape Escape
      ended_with "p$n" "$home" 0
      log=$home/state/diarix/diarix.log
      [ -f "$log" ] || fail "$command: no log"
      case $n in
        1) reason='^diarix: print command diarix-no-such-print-command: cannot start: .' ;;
        2) reason='^diarix: print command sh: exit status 3$' ;;
      esac
      grep -q "$reason" "$log" || { cat "$log" >&2; fail "$command: the log lacks the reason"; }
      grep -q "$reason" "$home/stderr" || fail "$command: standard error lacks the reason"
    done
    ;;

  ssh)
    if [ "$(id -u)" -ne 0 ] || [ ! -x /usr/sbin/sshd ]; then
      echo "SKIP: a private sshd needs root and /usr/sbin/sshd (openssh-server)"
      exit 0
    fi
    ssh_dir=$work/ssh
    mkdir -p "$ssh_dir" /run/sshd  # /run/sshd: sshd's privilege separation folder
    ssh-keygen -q -t ed25519 -N '' -f "$ssh_dir/host"
    ssh-keygen -q -t ed25519 -N '' -f "$ssh_dir/client"
    cp "$ssh_dir/client.pub" "$ssh_dir/authorized_keys"
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    printf '%s\n' "ListenAddress 127.0.0.1" "Port $port" "HostKey $ssh_dir/host" \
      "AuthorizedKeysFile $ssh_dir/authorized_keys" "PidFile $ssh_dir/sshd.pid" \
      "PasswordAuthentication no" "KbdInteractiveAuthentication no" \
      "PermitRootLogin prohibit-password" "StrictModes no" "UsePAM no" >"$ssh_dir/sshd_config"
    /usr/sbin/sshd -D -e -f "$ssh_dir/sshd_config" 2>"$ssh_dir/sshd.log" &
    pid=$!
    for _ in $(seq 50); do
      (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
      sleep 0.1
    done
    # The remote command: the diary with its folders in `home`.
    over_ssh() {  # name home
      local remote="cd / && exec env XDG_DATA_HOME=$2 XDG_STATE_HOME=$2/state"
      remote+=" XDG_CONFIG_HOME=$2/config SDL_AUDIODRIVER=dummy LC_ALL=C.UTF-8"
      remote+=" $diarix --terminal --date 15.06.1990"
      mkdir -p "$2"
      {
        echo '#!/bin/sh'
        echo "ssh -t -i '$ssh_dir/client' -p $port -o StrictHostKeyChecking=no \\"
        echo "  -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR root@127.0.0.1 '$remote'"
        echo 'echo "ssh ended $?"'
        echo 'exec sleep 600'
      } >"$2/ssh.sh"
      tmux_ new-session -d -s "$1" -x 80 -y 25 sh "$2/ssh.sh"
    }
    # The diaries sshd started for `home` (other tests run diaries with the same arguments).
    remote_diaries() {  # home
      local p
      for p in $(pgrep -x diarix || true); do
        if { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qxF "XDG_DATA_HOME=$1"; then
          echo "$p"
        fi
      done
    }

    # A normal end: Esc Esc, and the client's terminal is its own again.
    home=$work/ssh-quit
    make_home "$home"
    over_ssh q "$home"
    await_screen q 'Kino mit Anna' 20
    screen_of q | grep -qF "$header" || fail "ssh: no header"
    keys_to q Escape Escape
    await_screen q 'ssh ended 0'
    ! screen_of q | grep -qF "$legend" || fail "ssh: the client's terminal kept the screen"

    # The client killed after a line was taken: the remote diary saves and ends by itself.
    home=$work/ssh-kill
    make_home "$home"
    over_ssh k "$home"
    await_screen k 'Kino mit Anna' 20
    sleep 0.5
    keys_to k Down Enter
    text_to k 'Zeile vor dem Abbruch'
    keys_to k Enter
    sleep 0.5
    client=$(pgrep -P "$(tmux_ display-message -p -t k '#{pane_pid}')" -x ssh || true)
    [ -n "$client" ] || fail "ssh: no client process"
    before=$(remote_diaries "$home")
    kill -KILL "$client"
    for _ in $(seq 100); do
      [ -z "$(remote_diaries "$home")" ] && break
      sleep 0.1
    done
    [ -n "$before" ] || fail "ssh: no diary ran for the client"
    [ -z "$(remote_diaries "$home")" ] || fail "ssh: the diary still runs after its client was killed"
    grep -qF 'Zeile vor dem Abbruch' "$(year_of "$home")" || fail "ssh: the month was not saved"
    [ ! -s "$home/state/diarix/journal" ] || fail "ssh: the journal was not emptied"
    start_terminal_diary again "$home" 80 25 --terminal --date 15.06.1990
    await_screen again 'Zeile vor dem Abbruch'
    keys_to again Escape Escape
    ended_with again "$home" 0
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "real_terminal $case_name: ok"
