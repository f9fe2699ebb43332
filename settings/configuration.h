// SPDX-License-Identifier: MIT
#pragma once
// The diary's configuration file, read once at start-up: one `key = value` a line, blank lines
// and lines whose first non-blank character is # ignored. A missing file means the defaults. A
// line that is not `key = value`, names a key that does not exist or holds a value that cannot be
// used is reported with its line number and ignored; of a key given twice the last one counts.
//
// Keys:
//   print-command  a command (split into words as a shell would, nothing expanded) that gets
//                  every print job that reached the printer port in full on its standard input,
//                  e.g. `print-command = lpt2pdf - --print`. Empty or absent: none.
//   sync           `git`: the diary folder is shared through git (diarix-sync), synced before
//                  the first month is read and after the last save at exit. `none`, empty or
//                  absent: no sync.

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

enum class FolderSync { kNone, kGit };

struct Configuration {
  std::vector<std::string> print_command;  // program and arguments; empty: no command
  FolderSync sync = FolderSync::kNone;
};

struct ConfigurationProblem {
  int line = 0;  // 1-based
  std::string what;
};

Configuration ParseConfiguration(std::string_view text,
                                 std::vector<ConfigurationProblem>& problems);

// $XDG_CONFIG_HOME/diarix/diarix.conf when that variable holds an absolute path, otherwise
// $HOME/.config/diarix/diarix.conf; empty when neither is known. Null pointers stand for unset
// variables.
std::filesystem::path ConfigurationPath(const char* xdg_config_home, const char* home);
// The same from the process environment.
std::filesystem::path ConfigurationPath();

// Reads and parses `file`. Each problem goes to `errors` as one line, "FILE:LINE: what"; a file
// that exists but cannot be read (not a regular file, too large, no permission) is reported
// likewise and gives the defaults.
Configuration ReadConfiguration(const std::filesystem::path& file, std::ostream& errors);

}  // namespace settings
