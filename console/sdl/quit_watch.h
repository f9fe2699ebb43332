// SPDX-License-Identifier: MIT
#pragma once
// SIGINT, SIGTERM and SIGHUP as quit requests for the window console. The signal handler only
// writes to a pipe; a watching thread turns that into a flag and an SDL event, so a console that
// blocks in SDL_WaitEvent wakes up and throws QuitRequested from the operation that waits.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace console {

class QuitWatch {
 public:
  // `wake_event_type` is pushed as an SDL event whenever a quit signal arrives.
  explicit QuitWatch(std::uint32_t wake_event_type);
  ~QuitWatch();
  QuitWatch(const QuitWatch&) = delete;
  QuitWatch& operator=(const QuitWatch&) = delete;

  // True once for every signal that came since the last call.
  bool TakeRequest();
  // Readable while a request waits to be taken, for a console that waits with poll() instead of
  // SDL_WaitEvent (-1 when there is none).
  int WakeFd() const { return wake_fd_; }
  // A request waits to be taken.
  bool Pending() const { return requested_.load(); }
  // Sleeps up to `duration_ms` (without the event queue); returns early when a signal comes.
  void SleepUnlessSignalled(int duration_ms);

 private:
  void Watch();

  std::uint32_t wake_event_type_;
  int pipe_[2] = {-1, -1};
  int wake_fd_ = -1;
  std::atomic<bool> requested_{false};
  std::mutex mutex_;
  std::condition_variable signalled_;
  std::thread watcher_;
};

}  // namespace console
