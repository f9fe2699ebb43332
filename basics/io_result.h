// SPDX-License-Identifier: MIT
#pragma once
// I/O results as the DOS run time numbered them: 0 is success, anything else names the failure.
// Every file and printer operation returns one; callers test it.

namespace basics {

using IoResult = int;

inline constexpr IoResult kIoOk = 0;
inline constexpr IoResult kIoFileNotFound = 2;   // the file does not exist (the folder does)
inline constexpr IoResult kIoPathNotFound = 3;   // path or drive missing
inline constexpr IoResult kIoAccessDenied = 5;   // access denied
inline constexpr IoResult kIoFileExists = 80;    // a new file's name is taken
inline constexpr IoResult kIoReadFailed = 100;   // disk read error, also a read past the end
inline constexpr IoResult kIoWriteFailed = 101;  // disk full or other write failure
inline constexpr IoResult kIoFileNotOpen = 103;  // operation on a channel that is not open
inline constexpr IoResult kIoReadOnly = 150;     // write-protected (read-only file system)
inline constexpr IoResult kIoDeviceError = 162;  // device I/O error

// The run-time error report's wording for each number.
const char* IoResultMeaning(IoResult result);

// The DOS number of a failed system call; `other` stands for every errno without a number of its
// own, which depends on what the call was doing (a write that fails is a write error, and so on).
IoResult IoResultFromErrno(int error_number, IoResult other);

}  // namespace basics
