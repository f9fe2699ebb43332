#include "console/sdl/printer_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace console {
namespace {

// The DOS number of a failed call; `other` for every errno without a number of its own.
IoResult FromErrno(int error_number, IoResult other) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kIoPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kIoAccessDenied;
    case EROFS:
      return kIoReadOnly;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kIoWriteFailed;
    case EIO:
    case ENXIO:
    case ENODEV:
    case EBUSY:
      return kIoDeviceError;
    default:
      return other;
  }
}

}  // namespace

PrinterPort::PrinterPort(std::filesystem::path path) : path_(std::move(path)) {}

PrinterPort::~PrinterPort() {
  if (fd_ >= 0) ::close(fd_);
}

IoResult PrinterPort::Open() {
  if (fd_ >= 0) Close();
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd_ < 0) return FromErrno(errno, kIoAccessDenied);
  return kIoOk;
}

IoResult PrinterPort::Write(std::string_view bytes) {
  if (fd_ < 0) return kIoFileNotOpen;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno, kIoWriteFailed);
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
  if (::close(fd) != 0 && errno != EINTR) return FromErrno(errno, kIoDeviceError);
  return kIoOk;
}

}  // namespace console
