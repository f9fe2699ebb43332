// SPDX-License-Identifier: MIT
#include "console/wake_work.h"

#include <poll.h>

#include <utility>

namespace console {

// Holds one descriptor with its work and runs the work when poll finds input there, without
// waiting; a negative descriptor drops the work.
void WakeWork::Set(int fd, std::function<void()> work) {
  fd_ = fd;
  work_ = fd >= 0 ? std::move(work) : std::function<void()>();
}

bool WakeWork::RunIfReadable() {
  if (Watched() < 0) return false;
  pollfd input{fd_, POLLIN, 0};
  if (::poll(&input, 1, 0) != 1 || (input.revents & POLLIN) == 0) return false;
  // The destructor clears the flag even when the work throws.
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(running_);
  const auto work = work_;  // it may give a new one
  work();
  return true;
}

}  // namespace console
