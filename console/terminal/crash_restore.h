// SPDX-License-Identifier: MIT
#pragma once
// Gives the terminal back when the program ends without its exit path: std::terminate or a fatal
// signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT). While an instance lives, those call endwin
// first and then end the program as they would have. endwin is no async-signal-safe call; on a
// path that ends the process anyway a terminal left in raw mode is the worse outcome.

namespace console {

class CrashRestore {
 public:
  CrashRestore();
  ~CrashRestore();
  CrashRestore(const CrashRestore&) = delete;
  CrashRestore& operator=(const CrashRestore&) = delete;
};

}  // namespace console
