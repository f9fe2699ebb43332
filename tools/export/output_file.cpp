// SPDX-License-Identifier: MIT
#include "tools/export/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "storage/new_year_file.h"
#include "tools/export/year_reader.h"

namespace diarix_export {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

// The folder a name lives in, with symlinks and ".." resolved as far as the folders exist.
fs::path ResolvedFolder(const fs::path& name) {
  std::error_code error;
  fs::path folder = fs::absolute(name, error).parent_path();
  const fs::path resolved = fs::weakly_canonical(folder, error);
  return error ? folder : resolved;
}

bool IsInside(const fs::path& folder, const fs::path& top) {
  auto f = folder.begin();
  for (auto t = top.begin(); t != top.end(); ++t, ++f) {
    if (t->empty()) continue;  // the empty element a trailing slash leaves
    if (f == folder.end() || *f != *t) return false;
  }
  return true;
}

std::string ErrnoText(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

std::string RefuseOutputTarget(const fs::path& target, const fs::path& diary_folder,
                               const std::vector<fs::path>& inputs) {
  if (target.filename().empty()) return "names a folder, not a file";
  std::error_code error;
  const fs::path folder = ResolvedFolder(target);
  const fs::path diary = fs::weakly_canonical(diary_folder, error);
  if (IsInside(folder, error ? diary_folder : diary) || fs::equivalent(folder, diary_folder, error))
    return "lies in the diary folder";
  if (storage::IsYearFileName(target.filename().string())) return "is named like a year file";
  const fs::file_status status = fs::symlink_status(target, error);
  if (error || status.type() == fs::file_type::not_found) return {};
  if (status.type() == fs::file_type::symlink) return "is a symbolic link";
  if (status.type() != fs::file_type::regular) return "is not a regular file";
  const std::uintmax_t size = fs::file_size(target, error);
  if (!error && storage::HasYearFileSize(size)) return "has the size of a year file";
  for (const fs::path& input : inputs) {
    if (fs::equivalent(target, input, error)) return "is one of the files read";
  }
  return {};
}

OutputFile::Buffer::Buffer() : space_(kBufferBytes) {
  setp(space_.data(), space_.data() + space_.size());
}

bool OutputFile::Buffer::Drain() {
  const char* at = pbase();
  while (!failed && at < pptr()) {
    const ssize_t n = ::write(fd, at, static_cast<std::size_t>(pptr() - at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      failed = true;
      break;
    }
    at += n;
  }
  setp(space_.data(), space_.data() + space_.size());
  return !failed;
}

OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int OutputFile::Buffer::sync() {
  return Drain() ? 0 : -1;
}

OutputFile::OutputFile() : stream_(&buffer_) {}

OutputFile::~OutputFile() {
  if (buffer_.fd >= 0) ::close(buffer_.fd);
  if (!temporary_.empty() && !committed_) ::unlink(temporary_.c_str());
}

std::string OutputFile::Open(const fs::path& target) {
  target_ = target;
  // mkostemp creates with O_CREAT | O_EXCL and mode 0600: it never follows a symlink.
  std::string name = target.string() + ".XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return ErrnoText("cannot be created");
  buffer_.fd = fd;
  temporary_ = name;
  return {};
}

std::string OutputFile::Commit() {
  stream_.flush();
  if (buffer_.failed || !stream_) {
    errno = buffer_.error;
    return ErrnoText("cannot be written");
  }
  if (::fsync(buffer_.fd) != 0) return ErrnoText("cannot be written");
  const int fd = buffer_.fd;
  buffer_.fd = -1;
  if (::close(fd) != 0) return ErrnoText("cannot be written");
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return ErrnoText("cannot be renamed");
  committed_ = true;
  const fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);  // best effort: the export is complete under its name either way
    ::close(folder_fd);
  }
  return {};
}

}  // namespace diarix_export
