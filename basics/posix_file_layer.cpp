// SPDX-License-Identifier: MIT
// The file layer on POSIX: each call is the system call of its name, again while an interrupting
// signal cuts it short, and nothing is buffered in user space.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "basics/file_layer.h"

namespace basics {
namespace {

IoResult Failed(IoResult other) {
  return IoResultFromErrno(errno, other);
}

// The result of a read or a write that returned `n`: `done` bytes moved, or the failure.
IoResult Transferred(ssize_t n, IoResult failure, std::size_t& done) {
  done = n < 0 ? 0 : static_cast<std::size_t>(n);
  return n < 0 ? Failed(failure) : IoResult::kOk;
}

void Fill(const struct stat& info, FileStatus& status) {
  if (S_ISREG(info.st_mode))
    status.type = FileStatus::Type::kRegular;
  else if (S_ISDIR(info.st_mode))
    status.type = FileStatus::Type::kFolder;
  else if (S_ISLNK(info.st_mode))
    status.type = FileStatus::Type::kSymlink;
  else
    status.type = FileStatus::Type::kOther;
  status.size = static_cast<std::uint64_t>(info.st_size);
  status.device = static_cast<std::uint64_t>(info.st_dev);
  status.inode = static_cast<std::uint64_t>(info.st_ino);
  status.mode = static_cast<unsigned>(info.st_mode & 07777);
}

// Runs `call` (a system call returning -1 and errno on failure) until no signal cuts it short.
template <typename Call>
auto Retrying(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

class PosixFileLayer final : public FileLayer {
 public:
  IoResult Open(const std::filesystem::path& path, int flags, unsigned mode,
                Descriptor& file) override {
    file = Descriptor();
    const int fd = Retrying(
        [&] { return ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode)); });
    if (fd < 0) return Failed(IoResult::kAccessDenied);
    file = Descriptor(*this, fd);
    return IoResult::kOk;
  }

  IoResult Read(int fd, std::span<std::uint8_t> bytes, std::size_t& done) override {
    return Transferred(Retrying([&] { return ::read(fd, bytes.data(), bytes.size()); }),
                       IoResult::kReadFailed, done);
  }

  IoResult ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> bytes,
                  std::size_t& done) override {
    return Transferred(Retrying([&] {
                         return ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
                       }),
                       IoResult::kReadFailed, done);
  }

  IoResult Write(int fd, std::span<const std::uint8_t> bytes, std::size_t& done) override {
    return Transferred(Retrying([&] { return ::write(fd, bytes.data(), bytes.size()); }),
                       IoResult::kWriteFailed, done);
  }

  IoResult WriteAt(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                   std::size_t& done) override {
    return Transferred(
        Retrying(
            [&] { return ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)); }),
        IoResult::kWriteFailed, done);
  }

  IoResult Sync(int fd) override {
    if (Retrying([&] { return ::fsync(fd); }) != 0) return Failed(IoResult::kWriteFailed);
    return IoResult::kOk;
  }

  IoResult Allocate(int fd, std::uint64_t offset, std::uint64_t length) override {
    if (length == 0) return IoResult::kOk;
    // posix_fallocate returns its error instead of setting errno. Where the file system has no
    // allocation call of its own, the C library reserves the blocks itself, without changing a
    // byte that is already there.
    int error = 0;
    do {
      error = ::posix_fallocate(fd, static_cast<off_t>(offset), static_cast<off_t>(length));
    } while (error == EINTR);
    if (error == 0) return IoResult::kOk;
    errno = error;
    return Failed(IoResult::kWriteFailed);
  }

  IoResult Truncate(int fd, std::uint64_t size) override {
    if (Retrying([&] { return ::ftruncate(fd, static_cast<off_t>(size)); }) != 0)
      return Failed(IoResult::kWriteFailed);
    return IoResult::kOk;
  }

  IoResult Status(int fd, FileStatus& status) override {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return Failed(IoResult::kReadFailed);
    Fill(info, status);
    return IoResult::kOk;
  }

  IoResult Close(int fd) override {
    // After close the descriptor is gone whatever it returns; EINTR is not a failure of the data.
    if (::close(fd) != 0 && errno != EINTR) return Failed(IoResult::kWriteFailed);
    return IoResult::kOk;
  }

  IoResult StatusOf(const std::filesystem::path& path, bool follow_symlink,
                    FileStatus& status) override {
    struct stat info {};
    const int result = follow_symlink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (result != 0) return Failed(IoResult::kPathNotFound);
    Fill(info, status);
    return IoResult::kOk;
  }

  IoResult Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return Failed(IoResult::kAccessDenied);
    return IoResult::kOk;
  }

  IoResult Link(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0)
      return Failed(IoResult::kAccessDenied);
    return IoResult::kOk;
  }

  IoResult Unlink(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) != 0) return Failed(IoResult::kAccessDenied);
    return IoResult::kOk;
  }

  IoResult MakeFolder(const std::filesystem::path& path, unsigned mode) override {
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0)
      return Failed(IoResult::kPathNotFound);
    return IoResult::kOk;
  }

  IoResult SyncFolder(const std::filesystem::path& folder) override {
    const std::filesystem::path name = folder.empty() ? "." : folder;
    const int fd =
        Retrying([&] { return ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return Failed(IoResult::kAccessDenied);
    const bool synced = Retrying([&] { return ::fsync(fd); }) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    errno = error;
    if (!synced) return Failed(IoResult::kWriteFailed);
    return IoResult::kOk;
  }
};

}  // namespace

FileLayer& PosixFiles() {
  static PosixFileLayer files;
  return files;
}

}  // namespace basics
