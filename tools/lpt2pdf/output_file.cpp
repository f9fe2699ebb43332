// SPDX-License-Identifier: MIT
#include "tools/lpt2pdf/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "storage/new_year_file.h"

namespace lpt2pdf {

namespace {

namespace fs = std::filesystem;

constexpr int kNameAttempts = 100;

std::string ErrnoText(int error) {
  return std::strerror(error);
}

int SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int rc = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return rc;
}

}  // namespace

bool LooksLikeYearFile(const fs::path& path, std::optional<std::uintmax_t> size) {
  return storage::IsYearFileName(path.filename().string()) ||
         (size && storage::HasYearFileSize(*size));
}

bool WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string RefusedOutput(const fs::path& output, std::uint64_t input_device,
                          std::uint64_t input_inode) {
  struct stat st {};
  if (::lstat(output.c_str(), &st) != 0) {
    if (errno != ENOENT) return output.string() + ": " + ErrnoText(errno);
    if (LooksLikeYearFile(output, std::nullopt))
      return output.string() + ": the name of a diary year file; not written";
    return {};
  }
  if (S_ISLNK(st.st_mode)) return output.string() + ": a symbolic link; not replaced";
  if (!S_ISREG(st.st_mode)) return output.string() + ": not a regular file; not replaced";
  if (LooksLikeYearFile(output, static_cast<std::uintmax_t>(st.st_size)))
    return output.string() + ": looks like a diary year file; not replaced";
  if (input_inode != 0 && st.st_dev == input_device && st.st_ino == input_inode)
    return output.string() + ": the input itself; not replaced";
  return {};
}

std::optional<TempFile> TempFile::Create(const fs::path& folder, std::string_view stem,
                                         std::string& error) {
  std::random_device random;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const fs::path path = folder / ("." + std::string(stem) + "." + std::to_string(random()));
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return TempFile(fd, path);
    if (errno != EEXIST) {
      error = path.string() + ": " + ErrnoText(errno);
      return std::nullopt;
    }
  }
  error = (folder / ("." + std::string(stem))).string() + ".*: no free temporary name";
  return std::nullopt;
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

std::string TempFile::CommitAs(const fs::path& target) {
  const int synced = ::fsync(fd_) == 0 ? 0 : errno;
  const int closed = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  if (synced != 0 || closed != 0)
    return path_.string() + ": " + ErrnoText(synced ? synced : closed);
  if (::rename(path_.c_str(), target.c_str()) != 0)
    return target.string() + ": " + ErrnoText(errno);
  named_ = false;
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  if (const int rc = SyncFolder(folder); rc != 0) return folder.string() + ": " + ErrnoText(rc);
  return {};
}

void TempFile::Unlink() {
  if (named_) ::unlink(path_.c_str());
  named_ = false;
}

}  // namespace lpt2pdf
