// SPDX-License-Identifier: MIT
#pragma once
// The git program run on the diary folder's repository. Every run names the repository and its
// work tree outright (no repository above the folder is ever found by mistake), drops what a
// calling git may have put into the environment, and turns off what could run a program out of
// the repository: hooks, the file-system monitor, signing. Runs that reach the remote share one
// time limit for the whole sync and run in a session of their own, without a terminal, so
// nothing waits for a password.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "basics/child_process.h"

namespace diarix_sync {

class Git {
 public:
  using Clock = std::chrono::steady_clock;

  // `folder`: the work tree, its repository in `folder`/.git. `network_time`: what every run
  // that reaches the remote may take together.
  Git(std::filesystem::path folder, std::chrono::milliseconds network_time);

  // A run on the repository alone.
  basics::ChildResult Run(const std::vector<std::string>& arguments) const;
  // A run that talks to the remote, within what is left of the time; a run started after the
  // time is up ends at once as timed out.
  basics::ChildResult RunOnRemote(const std::vector<std::string>& arguments) const;
  // `git init` of the folder itself.
  basics::ChildResult Init() const;

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path GitFolder() const { return folder_ / ".git"; }
  std::chrono::milliseconds network_time() const { return network_time_; }
  // Variables every run gets beside the fixed ones (the merge driver's report file).
  void SetVariable(std::string name, std::string value);

 private:
  basics::ChildResult RunWith(const std::vector<std::string>& arguments,
                              basics::ChildOptions options) const;

  std::filesystem::path folder_;
  std::chrono::milliseconds network_time_;
  Clock::time_point network_deadline_;
  std::vector<std::pair<std::string, std::string>> variables_;
};

// Standard error of a run, each line after `prefix` ("  "), for passing on to the user.
std::string Indented(const std::string& text, const std::string& prefix = "  ");

}  // namespace diarix_sync
