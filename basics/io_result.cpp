// SPDX-License-Identifier: MIT
#include "basics/io_result.h"

#include <cerrno>
#include <ostream>

namespace basics {

const char* IoResultMeaning(IoResult result) {
  switch (result) {
    case IoResult::kOk:
      return "No error";
    case IoResult::kFileNotFound:
      return "File not found";
    case IoResult::kPathNotFound:
      return "Path not found";
    case IoResult::kAccessDenied:
      return "File access denied";
    case IoResult::kFileExists:
      return "File exists";
    case IoResult::kReadFailed:
      return "Disk read error";
    case IoResult::kWriteFailed:
      return "Disk write error";
    case IoResult::kFileNotOpen:
      return "File not open";
    case IoResult::kReadOnly:
      return "Disk is write-protected";
    case IoResult::kDeviceError:
      return "Hardware failure";
  }
  return "I/O error";
}

IoResult IoResultFromErrno(int error_number, IoResult other) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return IoResult::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return IoResult::kAccessDenied;
    case EEXIST:
      return IoResult::kFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return IoResult::kWriteFailed;
    case EROFS:
      return IoResult::kReadOnly;
    case EIO:
    case ENXIO:  // a device file whose device is gone (a printer switched off)
    case ENODEV:
    case EBUSY:
      return IoResult::kDeviceError;
    default:
      return other;
  }
}

std::ostream& operator<<(std::ostream& out, IoResult result) {
  return out << DosNumber(result) << " (" << IoResultMeaning(result) << ")";
}

}  // namespace basics
