// SPDX-License-Identifier: MIT
#include "tools/common/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tool_files {

namespace fs = std::filesystem;

std::string FileError::Text() const {
  return path.string() + ": " + std::strerror(error);
}

bool WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<TempFile> TempFile::Create(const fs::path& prefix, FileError& failure) {
  // mkostemp creates with O_CREAT | O_EXCL and mode 0600, trying other names while one is taken.
  std::string name = prefix.string() + "XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    failure = {FileError::Step::kCreate, errno, prefix.string() + "XXXXXX"};
    return std::nullopt;
  }
  return TempFile(fd, name);
}

TempFile::TempFile(TempFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), named_(other.named_) {
  other.fd_ = -1;
  other.named_ = false;
}

TempFile::~TempFile() {
  if (fd_ >= 0) ::close(fd_);
  if (named_) ::unlink(path_.c_str());
}

FileError TempFile::CommitAs(const fs::path& target) {
  const int synced = ::fsync(fd_) == 0 ? 0 : errno;
  const int closed = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  if (synced != 0 || closed != 0) return {FileError::Step::kSync, synced ? synced : closed, path_};
  if (std::rename(path_.c_str(), target.c_str()) != 0)
    return {FileError::Step::kRename, errno, target};
  named_ = false;
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return {FileError::Step::kSyncFolder, errno, folder};
  const int folder_synced = ::fsync(folder_fd) == 0 ? 0 : errno;
  ::close(folder_fd);
  if (folder_synced != 0) return {FileError::Step::kSyncFolder, folder_synced, folder};
  return {};
}

void TempFile::Unlink() {
  if (named_) ::unlink(path_.c_str());
  named_ = false;
}

}  // namespace tool_files
