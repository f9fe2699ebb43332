// SPDX-License-Identifier: MIT
#pragma once
// One diary at a time: the diary holds an exclusive advisory lock (flock) on its folder for its
// whole run. A copy that cannot get the lock works on a file system that refuses every file, so
// all its loads fail and it never writes over what the first copy saves.

#include <filesystem>
#include <memory>

#include "storage/file_system.h"

namespace storage {

class FolderLock {
 public:
  // Tries once, without waiting; Held() tells whether the lock was got.
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Every open, create and rename fails with access denied; nothing exists.
std::unique_ptr<FileSystem> MakeLockedOutFileSystem();

}  // namespace storage
