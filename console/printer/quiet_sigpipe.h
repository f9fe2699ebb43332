// SPDX-License-Identifier: MIT
#pragma once
// Writes to a pipe whose reader has gone raise SIGPIPE, which ends the process unless handled.
// While a QuietSigpipe lives, the signal is blocked on the calling thread (where the kernel sends
// it) and any SIGPIPE the guarded writes raised is taken off again before the old mask returns,
// so the write only fails with EPIPE. The process-wide disposition stays as it was, and with it
// the one that child processes inherit.

#include <signal.h>

namespace console {

class QuietSigpipe {
 public:
  QuietSigpipe();
  ~QuietSigpipe();
  QuietSigpipe(const QuietSigpipe&) = delete;
  QuietSigpipe& operator=(const QuietSigpipe&) = delete;

 private:
  sigset_t previous_mask_{};
  bool was_pending_ = false;  // one from elsewhere is left for its owner
};

}  // namespace console
