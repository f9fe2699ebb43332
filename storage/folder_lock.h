// SPDX-License-Identifier: MIT
#pragma once
// One diary at a time: the diary holds an exclusive advisory lock (flock) on its folder for its
// whole run. A lock on the folder itself, not on a file in it, works in a read-only folder too
// and leaves nothing behind. A program that cannot get the lock touches no file; the process
// that holds it is found in the kernel's list of locks, so the refusal can name it.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace storage {

class FolderLock {
 public:
  // Tries once, without waiting; Held() tells whether the lock was got.
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Held() const { return fd_ >= 0; }
  // When another process holds the lock: its process id, or 0 when it cannot be told (the
  // folder is missing, or /proc/locks does not show it).
  pid_t HolderPid() const { return holder_pid_; }

 private:
  int fd_ = -1;
  pid_t holder_pid_ = 0;
};

// The process holding a flock on the file or folder open as `fd`, from /proc/locks; 0 when none
// is listed. `locks` is that list's text, for tests.
pid_t FlockHolder(int fd, const std::string& locks);

}  // namespace storage
