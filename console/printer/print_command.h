// SPDX-License-Identifier: MIT
#pragma once
// A print command that takes a whole print job on its standard input, e.g. `lpt2pdf - --print`,
// run without a shell. It runs in its own process group, with standard output thrown away and
// standard error shared with the diary, and must be done within the time limit (10 s): then it
// and whatever it started in its group are killed, so the diary never waits longer than that.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basics/io_result.h"

namespace console {

class PrintCommand {
 public:
  using QuitCheck = std::function<bool()>;
  // Gets each failure as the line said on standard error, without its line end.
  using FailureListener = std::function<void(std::string_view line)>;
  static constexpr std::chrono::milliseconds kTimeLimit{10'000};

  // `words`: the program (a bare name looked up in PATH, then beside the running program) and
  // its arguments; not empty.
  explicit PrintCommand(std::vector<std::string> words,
                        std::chrono::milliseconds time_limit = kTimeLimit);

  // Runs the command with `job` on its standard input and waits for it. IoResult::kOk when it read
  // the whole job and exited with status 0; a failure otherwise (it could not start, stopped
  // reading or never read, exited with another status, was killed, or ran over the limit). Each
  // failure is also told on standard error. What the command leaves running when it ends, in its
  // process group or in a session of its own (the diary is the subreaper of what it starts), is
  // killed, and that is told too. While it waits, `quit_requested` is asked now and then; when it
  // says yes, the command is killed and QuitRequested thrown.
  basics::IoResult Run(std::string_view job, const QuitCheck& quit_requested = {}) const;

  // From now on every failure told on standard error also goes to `listener` (the diary's log).
  void TellFailuresTo(FailureListener listener) { listener_ = std::move(listener); }

 private:
  void Tell(const std::string& what) const;

  std::vector<std::string> words_;
  std::chrono::milliseconds time_limit_;
  FailureListener listener_;
};

}  // namespace console
