# SPDX-License-Identifier: MIT
# Sourced by the benchmarks: a private PulseAudio server with a null sink in folder $1, its
# socket $1/native, its process id in pulse_pid (the caller kills it). Returns 1 without
# pulseaudio.
start_private_pulse() {
  command -v pulseaudio >/dev/null 2>&1 || return 1
  mkdir -p "$1/runtime"
  HOME=$1 XDG_RUNTIME_DIR=$1/runtime pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes -L module-null-sink \
    -L "module-native-protocol-unix socket=$1/native auth-anonymous=1" >"$1/log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 50); do [ -S "$1/native" ] && break; sleep 0.1; done
}
