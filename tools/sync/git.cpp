// SPDX-License-Identifier: MIT
#include "tools/sync/git.h"

#include <algorithm>
#include <utility>

namespace diarix_sync {
namespace {

// Settings of every run, ahead of the subcommand. Rename detection is off because two year files
// are nearly alike (mostly empty records): git would take a year removed and another added for a
// rename and merge the one into the other.
const std::vector<std::string> kFixedSettings = {
    "-c", "core.hooksPath=/dev/null", "-c", "core.fsmonitor=false",
    "-c", "commit.gpgSign=false",     "-c", "core.autocrlf=false",
    "-c", "merge.renames=false",      "-c", "diff.renames=false",
    "-c", "gc.autoDetach=false",      "-c", "advice.detachedHead=false"};

// What a calling git (a hook, an alias) leaves in the environment and would point the runs at
// another repository or add settings of its own.
const std::vector<std::string> kDroppedVariables = {"GIT_DIR",
                                                    "GIT_WORK_TREE",
                                                    "GIT_INDEX_FILE",
                                                    "GIT_OBJECT_DIRECTORY",
                                                    "GIT_ALTERNATE_OBJECT_DIRECTORIES",
                                                    "GIT_NAMESPACE",
                                                    "GIT_CONFIG_PARAMETERS",
                                                    "GIT_CONFIG_COUNT",
                                                    "GIT_EXTERNAL_DIFF",
                                                    "GIT_PREFIX",
                                                    "GIT_COMMON_DIR",
                                                    "GIT_QUARANTINE_PATH"};

std::vector<std::string> Words(const std::vector<std::string>& arguments) {
  std::vector<std::string> words{"git"};
  words.insert(words.end(), kFixedSettings.begin(), kFixedSettings.end());
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

}  // namespace

Git::Git(std::filesystem::path folder, std::chrono::milliseconds network_time)
    : folder_(std::move(folder)),
      network_time_(network_time),
      network_deadline_(Clock::now() + network_time) {}

void Git::SetVariable(std::string name, std::string value) {
  variables_.emplace_back(std::move(name), std::move(value));
}

basics::ChildResult Git::RunWith(const std::vector<std::string>& arguments,
                                 basics::ChildOptions options) const {
  options.working_folder = folder_;
  options.unset_environment = kDroppedVariables;
  options.set_environment = {{"GIT_DIR", GitFolder().string()},
                             {"GIT_WORK_TREE", folder_.string()},
                             {"GIT_TERMINAL_PROMPT", "0"},
                             // ssh would open a password window on the diary's display.
                             {"SSH_ASKPASS_REQUIRE", "never"},
                             {"GIT_MERGE_AUTOEDIT", "no"},
                             {"LC_ALL", "C"}};
  options.set_environment.insert(options.set_environment.end(), variables_.begin(),
                                 variables_.end());
  return basics::RunChild(Words(arguments), options);
}

basics::ChildResult Git::Run(const std::vector<std::string>& arguments) const {
  return RunWith(arguments, {});
}

basics::ChildResult Git::RunOnRemote(const std::vector<std::string>& arguments) const {
  basics::ChildOptions options;
  options.own_session = true;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(network_deadline_ - Clock::now());
  if (left.count() <= 0) {
    basics::ChildResult result;
    result.end = basics::ChildResult::End::kTimedOut;
    return result;
  }
  options.time_limit = left;
  return RunWith(arguments, options);
}

basics::ChildResult Git::Init() const {
  basics::ChildOptions options;
  options.working_folder = folder_;
  options.unset_environment = kDroppedVariables;
  options.set_environment = {{"LC_ALL", "C"}};
  std::vector<std::string> arguments = {"init", "--quiet", "--initial-branch=main",
                                        folder_.string()};
  return basics::RunChild(Words(arguments), options);
}

std::string Indented(const std::string& text, const std::string& prefix) {
  std::string result;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) result += prefix + text.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return result;
}

}  // namespace diarix_sync
