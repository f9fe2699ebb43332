// SPDX-License-Identifier: MIT
#pragma once
// What the diary has done while it waits for a key: another program changed its folder. The
// console watches a descriptor of the diary's in the same wait as the keys, so an idle diary
// wakes only when the descriptor has something to read, and runs the diary's work on the
// diary's own thread, inside ReadKey.

#include <functional>

namespace console {

class KeyWait {
 public:
  virtual ~KeyWait() = default;

  // From now on, whenever ReadKey has no key to give and `fd` is readable, ReadKey runs `work`
  // and then waits on. `work` must read what made `fd` readable, or it runs again at once. Only
  // ReadKey runs it, never a Pause, and never within itself; an exception it throws
  // (QuitRequested) leaves ReadKey. `fd` -1 ends the watch.
  virtual void WakeOnReadable(int fd, std::function<void()> work) = 0;
};

}  // namespace console
