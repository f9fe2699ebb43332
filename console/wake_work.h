// SPDX-License-Identifier: MIT
#pragma once
// The diary's work for a readable descriptor, as a real console keeps it for its key wait
// (console/key_wait.h): the console adds Watched() to the descriptors it waits on and calls
// RunIfReadable() when one of them is ready.

#include <functional>

namespace console {

class WakeWork {
 public:
  // `fd` -1 ends the watch.
  void Set(int fd, std::function<void()> work);
  // The descriptor a key wait watches now: -1 while there is none or the work is running, so
  // a wait inside the work never runs it again.
  int Watched() const { return work_ && !running_ ? fd_ : -1; }
  // Runs the work when its descriptor is readable now; never within itself.
  bool RunIfReadable();

 private:
  int fd_ = -1;
  std::function<void()> work_;
  bool running_ = false;
};

}  // namespace console
