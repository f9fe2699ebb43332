// SPDX-License-Identifier: MIT
#include "basics/spawn_attributes.h"

#include <signal.h>

namespace basics {
namespace {

// Signals a parent may ignore or block that the child must get at their defaults.
constexpr int kDefaultSignals[] = {SIGPIPE, SIGINT,  SIGTERM, SIGHUP, SIGQUIT,
                                   SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU};

}  // namespace

ChildSpawnAttributes::ChildSpawnAttributes(bool own_session) {
  posix_spawnattr_init(&attributes_);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : kDefaultSignals) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes_, &none);
  posix_spawnattr_setsigdefault(&attributes_, &defaults);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (own_session) {
    flags |= POSIX_SPAWN_SETSID;
  } else {
    posix_spawnattr_setpgroup(&attributes_, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attributes_, flags);
}

ChildSpawnAttributes::~ChildSpawnAttributes() {
  posix_spawnattr_destroy(&attributes_);
}

}  // namespace basics
