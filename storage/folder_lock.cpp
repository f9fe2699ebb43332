// SPDX-License-Identifier: MIT
#include "storage/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace storage {

FolderLock::FolderLock(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

namespace {

class LockedOutFileSystem final : public FileSystem {
 public:
  IoResult OpenExisting(const std::filesystem::path&, std::size_t,
                        std::unique_ptr<RecordFile>& file) override {
    file.reset();
    return console::kIoAccessDenied;
  }
  IoResult Create(const std::filesystem::path&, std::size_t,
                  std::unique_ptr<RecordFile>& file) override {
    file.reset();
    return console::kIoAccessDenied;
  }
  IoResult Rename(const std::filesystem::path&, const std::filesystem::path&) override {
    return console::kIoAccessDenied;
  }
  bool Exists(const std::filesystem::path&) override { return false; }
  IoResult CreateNew(const std::filesystem::path&, std::size_t,
                     std::unique_ptr<RecordFile>& file) override {
    file.reset();
    return console::kIoAccessDenied;
  }
  IoResult Link(const std::filesystem::path&, const std::filesystem::path&) override {
    return console::kIoAccessDenied;
  }
  IoResult Remove(const std::filesystem::path&) override { return console::kIoAccessDenied; }
  IoResult SyncFolder(const std::filesystem::path&) override { return console::kIoAccessDenied; }
};

}  // namespace

std::unique_ptr<FileSystem> MakeLockedOutFileSystem() {
  return std::make_unique<LockedOutFileSystem>();
}

}  // namespace storage
