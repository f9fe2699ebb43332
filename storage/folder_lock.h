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
  // Not got because another process (or another lock of this one) holds it. Otherwise a lock
  // that is not held could not be tried at all, and Error() says why.
  bool HeldElsewhere() const { return held_elsewhere_; }
  // The errno of the open or the flock that failed; 0 when the lock is held or held elsewhere.
  int Error() const { return error_; }
  // When another process holds the lock: its process id, or 0 when it cannot be told (the
  // folder is missing, or /proc/locks does not show it).
  pid_t HolderPid() const { return holder_pid_; }
  // That process's program name (/proc/PID/comm: "diarix", "zefra"); empty when unknown.
  std::string HolderName() const;

 private:
  int fd_ = -1;
  bool held_elsewhere_ = false;
  int error_ = 0;
  pid_t holder_pid_ = 0;
};

// The process holding a flock on the file or folder open as `fd`, from /proc/locks; 0 when none
// is listed. `locks` is that list's text, for tests.
pid_t FlockHolder(int fd, const std::string& locks);

}  // namespace storage
