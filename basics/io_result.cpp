// SPDX-License-Identifier: MIT
#include "basics/io_result.h"

#include <cerrno>
#include <ostream>

#include "basics/translation.h"

namespace basics {

// Maps I/O results to translated wording and errno values to I/O results, one stateless switch for
// each direction, and streams a result as its number followed by that wording.
const char* IoResultMeaning(IoResult result) {
  switch (result) {
    case IoResult::kOk:
      return Tr("No error");
    case IoResult::kFileNotFound:
      return Tr("File not found");
    case IoResult::kPathNotFound:
      return Tr("Path not found");
    case IoResult::kAccessDenied:
      return Tr("File access denied");
    case IoResult::kFileExists:
      return Tr("File exists");
    case IoResult::kReadFailed:
      return Tr("Disk read error");
    case IoResult::kWriteFailed:
      return Tr("Disk write error");
    case IoResult::kFileNotOpen:
      return Tr("File not open");
    case IoResult::kReadOnly:
      return Tr("Disk is write-protected");
    case IoResult::kDeviceError:
      return Tr("Hardware failure");
  }
  // Reached only by a value outside the enumerators; without a default label, compilers can warn
  // about an enumerator that lacks a case.
  return Tr("I/O error");
}

// Zero is not taken as success: it falls to the default and returns `other`, so call this only
// after a failure.
IoResult IoResultFromErrno(int error_number, IoResult other) {
  switch (error_number) {
    // ENOENT covers a missing file and a missing folder alike, so this yields 3, never
    // kFileNotFound.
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

// kReadOnly, for example, prints as "150 (Disk is write-protected)" when untranslated.
std::ostream& operator<<(std::ostream& out, IoResult result) {
  return out << DosNumber(result) << " (" << IoResultMeaning(result) << ")";
}

}  // namespace basics
