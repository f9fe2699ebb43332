// SPDX-License-Identifier: MIT
#include "basics/io_result.h"

#include <cerrno>

namespace basics {

const char* IoResultMeaning(IoResult result) {
  switch (result) {
    case kIoOk:
      return "No error";
    case kIoFileNotFound:
      return "File not found";
    case kIoPathNotFound:
      return "Path not found";
    case kIoAccessDenied:
      return "File access denied";
    case kIoFileExists:
      return "File exists";
    case kIoReadFailed:
      return "Disk read error";
    case kIoWriteFailed:
      return "Disk write error";
    case kIoFileNotOpen:
      return "File not open";
    case kIoReadOnly:
      return "Disk is write-protected";
    case kIoDeviceError:
      return "Hardware failure";
    default:
      return "I/O error";
  }
}

IoResult IoResultFromErrno(int error_number, IoResult other) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kIoPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return kIoAccessDenied;
    case EEXIST:
      return kIoFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kIoWriteFailed;
    case EROFS:
      return kIoReadOnly;
    case EIO:
    case ENXIO:  // a device file whose device is gone (a printer switched off)
    case ENODEV:
    case EBUSY:
      return kIoDeviceError;
    default:
      return other;
  }
}

}  // namespace basics
