// SPDX-License-Identifier: MIT
// The real file layer: POSIX descriptors, no user-space buffering, so every Write reaches the
// kernel before it returns and Sync is one fsync. Failures come back as the DOS run-time numbers.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "storage/file_system.h"

namespace storage {
namespace {

class PosixRecordFile final : public RecordFile {
 public:
  PosixRecordFile(int fd, std::size_t record_size) : fd_(fd), record_size_(record_size) {}
  ~PosixRecordFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixRecordFile(const PosixRecordFile&) = delete;
  PosixRecordFile& operator=(const PosixRecordFile&) = delete;

  IoResult Seek(std::uint32_t record) override {
    if (fd_ < 0) return basics::IoResult::kFileNotOpen;
    const auto offset = static_cast<off_t>(record) * static_cast<off_t>(record_size_);
    if (::lseek(fd_, offset, SEEK_SET) < 0)
      return basics::IoResultFromErrno(errno, basics::IoResult::kReadFailed);
    return basics::IoResult::kOk;
  }

  IoResult Read(std::span<std::uint8_t> record) override {
    if (fd_ < 0) return basics::IoResult::kFileNotOpen;
    if (record.size() != record_size_) return basics::IoResult::kReadFailed;
    std::size_t done = 0;
    while (done < record.size()) {
      const ssize_t n = ::read(fd_, record.data() + done, record.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return basics::IoResultFromErrno(errno, basics::IoResult::kReadFailed);
      if (n == 0)
        return basics::IoResult::kReadFailed;  // the file ends inside or before the record
      done += static_cast<std::size_t>(n);
    }
    return basics::IoResult::kOk;
  }

  IoResult Write(std::span<const std::uint8_t> record) override {
    if (fd_ < 0) return basics::IoResult::kFileNotOpen;
    if (record.size() != record_size_) return basics::IoResult::kWriteFailed;
    std::size_t done = 0;
    while (done < record.size()) {
      const ssize_t n = ::write(fd_, record.data() + done, record.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return basics::IoResultFromErrno(errno, basics::IoResult::kWriteFailed);
      if (n == 0) return basics::IoResult::kWriteFailed;
      done += static_cast<std::size_t>(n);
    }
    return basics::IoResult::kOk;
  }

  IoResult Sync() override {
    if (fd_ < 0) return basics::IoResult::kFileNotOpen;
    if (::fsync(fd_) != 0) return basics::IoResultFromErrno(errno, basics::IoResult::kWriteFailed);
    return basics::IoResult::kOk;
  }

  IoResult Allocate(std::uint32_t first, std::uint32_t count) override {
    if (fd_ < 0) return basics::IoResult::kFileNotOpen;
    const auto offset = static_cast<off_t>(first) * static_cast<off_t>(record_size_);
    const auto length = static_cast<off_t>(count) * static_cast<off_t>(record_size_);
    if (length == 0) return basics::IoResult::kOk;
    // Where the file system has no allocation call of its own, the C library reserves the
    // blocks itself, without changing a byte that is already there.
    int error = 0;
    do {
      error = ::posix_fallocate(fd_, offset, length);
    } while (error == EINTR);
    if (error != 0) return basics::IoResultFromErrno(error, basics::IoResult::kWriteFailed);
    return basics::IoResult::kOk;
  }

  IoResult Close() override {
    if (fd_ < 0) return basics::IoResult::kFileNotOpen;
    const int fd = fd_;
    fd_ = -1;  // the descriptor is gone even when close reports an error
    if (::close(fd) != 0 && errno != EINTR)
      return basics::IoResultFromErrno(errno, basics::IoResult::kWriteFailed);
    return basics::IoResult::kOk;
  }

 private:
  int fd_;
  std::size_t record_size_;
};

IoResult Open(const std::filesystem::path& path, int flags, std::size_t record_size,
              std::unique_ptr<RecordFile>& file) {
  file.reset();
  if (record_size == 0) return basics::IoResult::kAccessDenied;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // ENOENT alone means "not made yet": the file, or a folder on its way, does not exist. A
    // dangling link is there, though: it is a failure, never a file to be made.
    if (errno == ENOENT && (flags & O_ACCMODE) == O_RDONLY) {
      struct stat entry {};
      if (::lstat(path.c_str(), &entry) != 0 && errno == ENOENT)
        return basics::IoResult::kFileNotFound;
      return basics::IoResult::kPathNotFound;
    }
    return basics::IoResultFromErrno(errno, basics::IoResult::kAccessDenied);
  }
  file = std::make_unique<PosixRecordFile>(fd, record_size);
  return basics::IoResult::kOk;
}

class PosixFileSystem final : public FileSystem {
 public:
  IoResult OpenExisting(const std::filesystem::path& path, std::size_t record_size,
                        std::unique_ptr<RecordFile>& file) override {
    return Open(path, O_RDWR, record_size, file);
  }

  IoResult Create(const std::filesystem::path& path, std::size_t record_size,
                  std::unique_ptr<RecordFile>& file) override {
    return Open(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, record_size, file);
  }

  IoResult Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
      return basics::IoResultFromErrno(errno, basics::IoResult::kAccessDenied);
    }
    return basics::IoResult::kOk;
  }

  bool Exists(const std::filesystem::path& path) override {
    std::error_code error;
    return std::filesystem::exists(path, error);
  }

  IoResult CreateNew(const std::filesystem::path& path, std::size_t record_size,
                     std::unique_ptr<RecordFile>& file) override {
    return Open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, record_size, file);
  }

  IoResult Link(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0)
      return basics::IoResultFromErrno(errno, basics::IoResult::kAccessDenied);
    return basics::IoResult::kOk;
  }

  IoResult Remove(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) != 0)
      return basics::IoResultFromErrno(errno, basics::IoResult::kAccessDenied);
    return basics::IoResult::kOk;
  }

  IoResult SyncFolder(const std::filesystem::path& folder) override {
    const std::filesystem::path name = folder.empty() ? "." : folder;
    int fd = -1;
    do {
      fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return basics::IoResultFromErrno(errno, basics::IoResult::kAccessDenied);
    // Some file systems cannot sync a folder (EINVAL); their names are as durable as they get.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    if (!synced) return basics::IoResultFromErrno(error, basics::IoResult::kWriteFailed);
    return basics::IoResult::kOk;
  }

  IoResult OpenReadOnly(const std::filesystem::path& path, std::size_t record_size,
                        std::unique_ptr<RecordFile>& file) override {
    return Open(path, O_RDONLY, record_size, file);
  }
};

}  // namespace

std::unique_ptr<FileSystem> MakePosixFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

}  // namespace storage
