# SPDX-License-Identifier: MIT
# Steps shared by the scripts that run the real diary on a terminal inside a private tmux server.
# Sourced, not run, after real_diary_steps.sh. The script sets `diarix`, `zefra` and `work`.

# A tmux server of its own (its socket named after this shell), no configuration read.
tmux_socket=diarix-test-$$
tmux_() { tmux -L "$tmux_socket" -f /dev/null "$@"; }
stop_tmux() { tmux_ kill-server 2>/dev/null || true; }

# Starts `diarix --terminal <args>` in a tmux session `name` of `columns` x `rows` cells with the
# drives, state and configuration folders in `home`. Extra environment: TUI_ENV (words of
# NAME=VALUE). The exit code goes to home/exit, standard error to home/stderr (to the terminal
# with TUI_STDERR_TO_PANE set); the session stays until the test ends.
start_terminal_diary() {  # name home columns rows args...
  local name=$1 home=$2 columns=$3 rows=$4
  shift 4
  mkdir -p "$home"
  local errors="2>'$home/stderr'"
  [ -z "${TUI_STDERR_TO_PANE:-}" ] || errors=""  # standard error shows on the terminal
  cat >"$home/run.sh" <<EOF
#!/bin/sh
env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME='$home' XDG_STATE_HOME='$home/state' \
  XDG_CONFIG_HOME='$home/config' SDL_AUDIODRIVER=dummy LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color \
  ${TUI_ENV:-} '$diarix' "\$@" $errors
echo \$? >'$home/exit'
exec sleep 600
EOF
  rm -f "$home/exit"
  tmux_ new-session -d -s "$name" -x "$columns" -y "$rows" sh "$home/run.sh" "$@"
}

# The session's screen as text.
screen_of() { tmux_ capture-pane -p -t "$1"; }

# Waits until the session's screen holds `text` (a fixed string).
await_screen() {  # name text [seconds]
  local i
  for i in $(seq $((${3:-10} * 10))); do
    if screen_of "$1" | grep -qF -- "$2"; then return 0; fi
    sleep 0.1
  done
  echo "--- screen of $1:" >&2
  screen_of "$1" >&2
  fail "$1: the screen never showed '$2'"
}

# The diary of session `name` (home `home`) ended within `seconds` with exit code `code`.
ended_with() {  # name home code [seconds]
  local i
  for i in $(seq $((${4:-20} * 10))); do
    [ -f "$2/exit" ] && break
    sleep 0.1
  done
  [ -f "$2/exit" ] || fail "$1: diarix did not end"
  local status
  status=$(cat "$2/exit")
  [ "$status" = "$3" ] || { cat "$2/stderr" >&2 || true; fail "$1: exit code $status, not $3"; }
}

# Keys by their tmux names, one after the other, with a pause between them.
keys_to() {  # name key...
  local name=$1
  shift
  local key
  for key in "$@"; do
    tmux_ send-keys -t "$name" "$key"
    sleep 0.12
  done
}
text_to() {  # name text
  tmux_ send-keys -t "$1" -l "$2"
  sleep 0.2
}

# The process id of the diary in session `name`.
diary_pid_of() {  # name
  local shell
  shell=$(tmux_ display-message -p -t "$1" '#{pane_pid}')
  pgrep -P "$shell" -x diarix
}
