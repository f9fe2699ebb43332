// SPDX-License-Identifier: MIT
#pragma once
// Ctrl+C (SIGINT), SIGTERM and SIGHUP as a request to end, for both real consoles. While a
// QuitSignals lives, such a signal only marks the request and makes WakeFd() readable, on
// whichever thread it lands (the sound thread too); the console's wait watches that descriptor
// and then throws QuitRequested, so the program ends through its normal exit path.
//
// Instances share one request and one descriptor: the handlers are put in place by the first
// instance (which also clears the request) and the ones found then come back when the last goes.

#include <functional>
#include <thread>

namespace console {

class QuitSignals {
 public:
  // `relay`, when given, runs on a thread of this instance's own once for each request, as soon
  // as it comes: for a wait that cannot watch a descriptor (SDL's event queue).
  explicit QuitSignals(std::function<void()> relay = {});
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // A request stands: a signal came and was not taken.
  bool Requested() const;
  // True, once, when a request stands; it is taken and WakeFd() no longer readable for it. A
  // console that never takes the request ends every later wait at once.
  bool TakeRequest();
  // Readable while a request stands; for poll(). Look at Requested() before a wait on it.
  int WakeFd() const;

 private:
  void Relay();

  std::function<void()> relay_;
  int stop_fd_ = -1;  // ends the relay thread
  std::thread relay_thread_;
};

enum class WaitResult { kInput, kTimeout, kQuit };

// Waits until `input_fd` is readable (-1: no input, only the time), `timeout_ms` have passed
// (-1: no limit) or a quit request stands. An input that has ended (a hang-up with nothing left
// to read) gives kQuit. The request is not taken.
WaitResult WaitForInput(const QuitSignals& signals, int input_fd, int timeout_ms);

// Returns after `duration_ms`; throws QuitRequested when a quit request stands or comes first.
void PauseUnlessQuit(const QuitSignals& signals, int duration_ms);

}  // namespace console
