// SPDX-License-Identifier: MIT
#pragma once
// Ctrl+C (SIGINT), SIGTERM and SIGHUP as a request to end: while a QuitSignals lives, such a
// signal only marks the request and wakes a waiting console through a pipe (on whichever thread
// it lands, the sound thread too); the console then throws QuitRequested and the program ends
// through its normal exit path with the terminal restored. Instances share one request: it
// is cleared when the first of overlapping instances is made.

namespace console {

class QuitSignals {
 public:
  QuitSignals();
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  bool Requested() const;
  // Readable once a signal has come; for poll().
  int WakeFd() const;
};

enum class WaitResult { kInput, kTimeout, kQuit };

// Waits until `input_fd` is readable (-1: no input, only the time), `timeout_ms` have passed
// (-1: no limit) or a quit signal has come. An input that has ended (a hang-up with nothing
// left to read) gives kQuit.
WaitResult WaitForInput(const QuitSignals& signals, int input_fd, int timeout_ms);

// Returns after `duration_ms`; throws QuitRequested when a quit signal comes first.
void PauseUnlessQuit(const QuitSignals& signals, int duration_ms);

}  // namespace console
