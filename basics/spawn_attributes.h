// SPDX-License-Identifier: MIT
#pragma once
// The posix_spawn attributes every child of these programs starts with: no signal blocked, the
// signals a parent may ignore or block at their defaults, and a process group of its own (or,
// with `own_session`, a session), so that it can be ended with everything it started.

#include <spawn.h>

namespace basics {

class ChildSpawnAttributes {
 public:
  explicit ChildSpawnAttributes(bool own_session = false);
  ~ChildSpawnAttributes();
  ChildSpawnAttributes(const ChildSpawnAttributes&) = delete;
  ChildSpawnAttributes& operator=(const ChildSpawnAttributes&) = delete;

  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

}  // namespace basics
