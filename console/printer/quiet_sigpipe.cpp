// SPDX-License-Identifier: MIT
#include "console/printer/quiet_sigpipe.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

namespace console {
namespace {

sigset_t PipeSignalOnly() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

bool SigpipePending() {
  sigset_t pending;
  sigemptyset(&pending);
  return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

}  // namespace

QuietSigpipe::QuietSigpipe() {
  const sigset_t pipe_only = PipeSignalOnly();
  pthread_sigmask(SIG_BLOCK, &pipe_only, &previous_mask_);
  // Read only once the signal is blocked: from then on a SIGPIPE raised on this thread stays
  // pending.
  was_pending_ = SigpipePending();
}

QuietSigpipe::~QuietSigpipe() {
  // Pending SIGPIPEs merge into one, so a single wait clears them.
  if (!was_pending_ && SigpipePending()) {
    const sigset_t pipe_only = PipeSignalOnly();
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_only, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  // Comes last: unblocking with the signal still pending would deliver it here.
  pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

}  // namespace console
