// SPDX-License-Identifier: MIT
#pragma once
// Where the program of a print command is: a name with a slash as it is written; a bare name in
// the folders of PATH, then beside the running program, so that `lpt2pdf` of the same build or
// installation is found when it is not on PATH (after `make run` it is not).

#include <filesystem>
#include <string>
#include <string_view>

namespace console {

struct FoundProgram {
  std::filesystem::path path;  // empty when none was found
  std::string reason;          // why not, when none was found: every place looked at
};

// `search_path` is PATH's value (empty or null: none), `beside` the running program's folder
// (empty: none).
FoundProgram FindProgram(std::string_view name, const char* search_path,
                         const std::filesystem::path& beside);

// The folder of the running program, from /proc/self/exe; empty when it cannot be read.
std::filesystem::path RunningProgramFolder();

}  // namespace console
