// SPDX-License-Identifier: MIT
#pragma once
// I/O results as the DOS run time numbered them: 0 is success, anything else names the failure.
// Every file and printer operation returns one; callers test it.

#include <iosfwd>

namespace basics {

enum class IoResult : int {
  kOk = 0,
  kFileNotFound = 2,   // the file does not exist (the folder does)
  kPathNotFound = 3,   // path or drive missing
  kAccessDenied = 5,   // access denied
  kFileExists = 80,    // a new file's name is taken
  kReadFailed = 100,   // disk read error, also a read past the end
  kWriteFailed = 101,  // disk full or other write failure
  kFileNotOpen = 103,  // operation on a channel that is not open
  kReadOnly = 150,     // write-protected (read-only file system)
  kDeviceError = 162,  // device I/O error
};

// The number the DOS run time reports and zefra exits with.
constexpr int DosNumber(IoResult result) {
  return static_cast<int>(result);
}

// The run-time error report's wording for each number.
const char* IoResultMeaning(IoResult result);

// The DOS number of a failed system call; `other` stands for every errno without a number of its
// own, which depends on what the call was doing (a write that fails is a write error, and so on).
IoResult IoResultFromErrno(int error_number, IoResult other);

// The number and its meaning, for test failure messages.
std::ostream& operator<<(std::ostream& out, IoResult result);

}  // namespace basics
