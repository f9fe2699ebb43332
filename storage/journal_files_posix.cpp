// SPDX-License-Identifier: MIT
// The journal's files on POSIX: every call opens, works and closes, so nothing stays open
// between two lines, and every change is on the disk before the call returns.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "storage/journal_files.h"

namespace storage {
namespace {

IoResult FromErrno(IoResult other) {
  return basics::IoResultFromErrno(errno, other);
}

// Closes on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // The close's own result: a write error can first show here.
  IoResult Close() {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) return FromErrno(basics::IoResult::kWriteFailed);
    return basics::IoResult::kOk;
  }

 private:
  int fd_;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0600) {
  int fd = -1;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

IoResult WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FromErrno(basics::IoResult::kWriteFailed);
    if (n == 0) return basics::IoResult::kWriteFailed;
    done += static_cast<std::size_t>(n);
  }
  return basics::IoResult::kOk;
}

IoResult SyncFolder(const std::filesystem::path& folder) {
  const int fd = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return FromErrno(basics::IoResult::kWriteFailed);
  Descriptor dir(fd);
  if (::fsync(dir.get()) != 0) return FromErrno(basics::IoResult::kWriteFailed);
  return basics::IoResult::kOk;
}

// Makes the folder and its missing parents, each 0700; the parent of every folder made is
// synced so the new folder outlasts a power cut.
IoResult EnsureFolder(const std::filesystem::path& folder) {
  std::filesystem::path at;
  for (const auto& part : folder) {
    const std::filesystem::path parent = at.empty() ? std::filesystem::path(".") : at;
    at /= part;
    if (::mkdir(at.c_str(), 0700) == 0) {
      if (const IoResult synced = SyncFolder(parent); synced != IoResult::kOk) return synced;
      continue;
    }
    const int error_number = errno;
    struct stat info {};
    if (::stat(at.c_str(), &info) != 0)
      return basics::IoResultFromErrno(error_number, basics::IoResult::kPathNotFound);
    if (!S_ISDIR(info.st_mode)) return basics::IoResult::kPathNotFound;
  }
  return basics::IoResult::kOk;
}

class PosixJournalFiles final : public JournalFiles {
 public:
  explicit PosixJournalFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

  std::filesystem::path PathOf(std::string_view name) const override { return folder_ / name; }

  IoResult Read(std::string_view name, std::vector<std::uint8_t>& bytes) override {
    bytes.clear();
    const int fd = OpenRetrying(PathOf(name).c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) {
      if (errno == ENOENT) return basics::IoResult::kFileNotFound;
      return FromErrno(basics::IoResult::kAccessDenied);
    }
    Descriptor file(fd);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return FromErrno(basics::IoResult::kReadFailed);
    if (!S_ISREG(info.st_mode)) return basics::IoResult::kAccessDenied;
    std::uint8_t chunk[8192];
    for (;;) {
      const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return FromErrno(basics::IoResult::kReadFailed);
      if (n == 0) break;
      bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return basics::IoResult::kOk;
  }

  IoResult Append(std::string_view name, std::span<const std::uint8_t> bytes) override {
    if (const IoResult made = EnsureFolder(folder_); made != IoResult::kOk) return made;
    const auto path = PathOf(name);
    bool created = true;
    int fd = OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    if (fd < 0 && errno == EEXIST) {
      created = false;
      fd = OpenRetrying(path.c_str(), O_WRONLY | O_NOFOLLOW);
    }
    if (fd < 0) return FromErrno(basics::IoResult::kAccessDenied);
    Descriptor file(fd);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return FromErrno(basics::IoResult::kWriteFailed);
    if (!S_ISREG(info.st_mode)) return basics::IoResult::kAccessDenied;
    // Written at the end as it is now, so that a failure can cut exactly its own bytes off.
    const off_t old_size = info.st_size;
    IoResult result = basics::IoResult::kOk;
    if (::lseek(file.get(), old_size, SEEK_SET) < 0)
      result = FromErrno(basics::IoResult::kWriteFailed);
    if (result == IoResult::kOk) result = WriteAll(file.get(), bytes);
    if (result == IoResult::kOk && ::fsync(file.get()) != 0)
      result = FromErrno(basics::IoResult::kWriteFailed);
    if (result != IoResult::kOk) {
      if (::ftruncate(file.get(), old_size) == 0) ::fsync(file.get());
      return result;
    }
    if (const IoResult closed = file.Close(); closed != IoResult::kOk) return closed;
    if (created) return SyncFolder(folder_);
    return basics::IoResult::kOk;
  }

  IoResult Replace(std::string_view name, std::span<const std::uint8_t> bytes) override {
    const auto path = PathOf(name);
    if (bytes.empty()) {
      if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT) return basics::IoResult::kOk;
        return FromErrno(basics::IoResult::kAccessDenied);
      }
      return SyncFolder(folder_);
    }
    if (const IoResult made = EnsureFolder(folder_); made != IoResult::kOk) return made;
    auto temporary = path;
    temporary += ".new";
    ::unlink(temporary.c_str());  // left by an earlier run that was cut short
    const int fd = OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    if (fd < 0) return FromErrno(basics::IoResult::kAccessDenied);
    Descriptor file(fd);
    IoResult result = WriteAll(file.get(), bytes);
    if (result == IoResult::kOk && ::fsync(file.get()) != 0)
      result = FromErrno(basics::IoResult::kWriteFailed);
    if (result == IoResult::kOk) result = file.Close();
    if (result == IoResult::kOk && ::rename(temporary.c_str(), path.c_str()) != 0)
      result = FromErrno(basics::IoResult::kAccessDenied);
    if (result != IoResult::kOk) {
      ::unlink(temporary.c_str());
      return result;
    }
    return SyncFolder(folder_);
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace

std::unique_ptr<JournalFiles> MakePosixJournalFiles(std::filesystem::path folder) {
  return std::make_unique<PosixJournalFiles>(std::move(folder));
}

}  // namespace storage
