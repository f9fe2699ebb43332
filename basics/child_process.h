// SPDX-License-Identifier: MIT
#pragma once
// Running another program and waiting for it, with a time limit: an argument vector (never a
// shell), standard input from /dev/null, standard output and standard error collected. The child
// runs in a process group of its own (with `own_session`, a session: then it has no terminal to
// ask for a password on), so a run over its limit is ended with everything it started.

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace basics {

struct ChildOptions {
  // Where the child starts; empty: where this process is.
  std::filesystem::path working_folder;
  // Variables set for the child on top of this process's environment, and those taken away.
  std::vector<std::pair<std::string, std::string>> set_environment;
  std::vector<std::string> unset_environment;
  // 0: no limit.
  std::chrono::milliseconds time_limit{0};
  bool own_session = false;
};

struct ChildResult {
  enum class End { kExited, kKilledBySignal, kTimedOut, kNotStarted };
  End end = End::kNotStarted;
  int exit_code = -1;   // when kExited
  int signal = 0;       // when kKilledBySignal
  int start_errno = 0;  // when kNotStarted
  std::string output;   // standard output
  std::string errors;   // standard error
  bool Succeeded() const { return end == End::kExited && exit_code == 0; }
  // "exit status 3", "killed by signal 9", "still running after 10 s", "cannot start: ...".
  std::string Describe(std::chrono::milliseconds time_limit) const;
};

// `words`: the program (looked up in PATH when it has no slash) and its arguments; not empty.
ChildResult RunChild(const std::vector<std::string>& words, const ChildOptions& options = {});

// The absolute path of program `name` in the folder of this process's own executable, else the
// first in PATH that can be executed; empty when there is none.
std::filesystem::path FindProgram(const std::string& name);

}  // namespace basics
