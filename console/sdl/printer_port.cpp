// SPDX-License-Identifier: MIT
#include "console/sdl/printer_port.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace console {
namespace {}  // namespace

PrinterPort::PrinterPort(std::filesystem::path path) : path_(std::move(path)) {}

PrinterPort::~PrinterPort() {
  if (fd_ >= 0) ::close(fd_);
}

IoResult PrinterPort::Open() {
  if (fd_ >= 0) Close();
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY;
  for (;;) {
    fd_ = ::open(path_.c_str(), kFlags);
    if (fd_ >= 0) return kIoOk;
    if (errno == EINTR) continue;
    if (errno != ENOENT) return IoResultFromErrno(errno, kIoAccessDenied);
    // Only a missing LPT1 is created. A symlink whose device is gone (a printer unplugged)
    // must not turn into a file where the device belongs.
    struct stat link {};
    if (::lstat(path_.c_str(), &link) == 0) return kIoPathNotFound;
    fd_ = ::open(path_.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
    if (fd_ >= 0) return kIoOk;
    if (errno != EEXIST) return IoResultFromErrno(errno, kIoAccessDenied);
    // Made by someone else in the meantime: open that one.
  }
}

IoResult PrinterPort::Write(std::string_view bytes) {
  if (fd_ < 0) return kIoFileNotOpen;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return IoResultFromErrno(errno, kIoWriteFailed);
    }
    if (written == 0) return kIoWriteFailed;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return kIoOk;
}

IoResult PrinterPort::Close() {
  if (fd_ < 0) return kIoFileNotOpen;
  const int fd = std::exchange(fd_, -1);
  // After close the descriptor is gone whatever it returns; EINTR is not a failure of the data.
  if (::close(fd) != 0 && errno != EINTR) return IoResultFromErrno(errno, kIoDeviceError);
  return kIoOk;
}

}  // namespace console
