# SPDX-License-Identifier: MIT
# Steps shared by the scripts that run the real diary in an X window. Sourced, not run. The
# script sets `diarix` and `zefra`, keeps the running diary's process in `pid`, and may define
# `on_fail` for what to show besides the message when it fails.

steps_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Runs the script again in a private X server when no display is set.
need_display() {  # "$0" "$@"
  [ -n "${DISPLAY:-}" ] || exec "$steps_dir/../../scripts/with-display.sh" "$@"
}

fail() {
  echo "FAIL: $*" >&2
  if declare -F on_fail >/dev/null; then on_fail; fi
  exit 1
}

# A line record's bytes, without the zeros after them: the length byte, the Text (printf %b, so
# that \204 stands for code page 437's a with umlaut), byte 127, the Amount.
line_record() {  # text amount
  local LC_ALL=C body  # the length byte counts bytes, not characters
  body=$(printf '%b\177%s' "$1" "$2")
  printf "\\$(printf '%03o' ${#body})"
  printf '%s' "$body"
}

# Writes record `record` (from 0) of a year file.
put_record() {  # year_file record text amount
  line_record "$3" "$4" | dd of="$1" bs=70 seek="$2" conv=notrunc status=none
}

# zefra makes the file of `year` under $XDG_DATA_HOME; sets year_file.
make_year_file() {  # year
  printf 'c%s' "$1" | "$zefra" >/dev/null
  year_file=$XDG_DATA_HOME/diarix/drive_c/diarix/$1
  [ -f "$year_file" ] || fail "zefra made no $year_file"
}

# Waits for the diary's window and sets `window`; then `settle` seconds for the title's 1.5 s,
# the load and the first drawing.
await_window() {  # settle [what]
  window=$(timeout 20 xdotool search --sync --name '^Diarix$' | head -n 1) ||
    fail "${2:+$2: }no window"
  sleep "$1"
}

# The diary in `pid` ends within `seconds`, with exit code 0.
ends_within() {  # seconds what
  timeout "$1" tail --pid="$pid" -f /dev/null || fail "$2: diarix did not end"
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "$2: exit code $status"
}

# Esc Esc typed through the X server ends the diary.
quit_with_esc_esc() {  # [what]
  xdotool key --window "$window" Escape
  sleep 0.3
  xdotool key --window "$window" Escape
  ends_within 20 "${1:-Esc Esc}"
}

# Takes a PrintScreen picture of the diary's window in the drives folder `drives` and sets
# `shot` to it once it is written whole (its last chunk is IEND). The key stays in the window
# console: the diary itself sees no key.
screenshot() {  # drives
  local folder=$1/screenshots before candidate
  before=$(ls "$folder" 2>/dev/null | wc -l)
  xdotool key --window "$window" Print
  shot=
  for _ in $(seq 100); do
    if [ "$(ls "$folder" 2>/dev/null | wc -l)" -gt "$before" ]; then
      candidate=$folder/$(ls -t "$folder" | head -n 1)
      if tail -c 12 "$candidate" | grep -q IEND; then
        shot=$candidate
        return 0
      fi
    fi
    sleep 0.1
  done
  fail "PrintScreen saved no whole picture in $folder"
}

# The text of day line `line` on a PrintScreen picture (needs `screen_text`, the reader).
line_shown() {  # picture line
  "$screen_text" "$1" "$2"
}

# Waits up to `seconds` until `command...` succeeds.
within() {  # seconds command...
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
