// SPDX-License-Identifier: MIT
#include "settings/configuration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "basics/translation.h"
#include "settings/shell_words.h"

namespace settings {
namespace {

// A configuration file is a few lines; anything this large is not one.
constexpr off_t kLargestFile = 64 * 1024;
constexpr std::string_view kPrintCommand = "print-command";
constexpr std::string_view kSync = "sync";

// Strips only spaces and tabs, so a carriage return has to be gone before the call. The result is
// a view into `text`, not a copy, and is empty when the text is all blanks.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The whole file, or an error text. Opened without waiting (a named pipe in its place must not
// hold the start-up) and read only when it is a regular file of sensible size.
bool ReadSmallFile(const std::filesystem::path& file, std::string& text, std::string& error,
                   bool& missing) {
  missing = false;
  // O_NOCTTY keeps a terminal device at this path from becoming the controlling terminal, and
  // O_CLOEXEC keeps the descriptor out of programs started later.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    // Told apart from other failures because the caller passes over a missing file in silence but
    // reports the rest.
    missing = errno == ENOENT;
    error = std::strerror(errno);
    return false;
  }
  // Asked of the open descriptor, not the path, so the checks concern the very file that is read
  // below.
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0;
  if (!ok) {
    error = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    ok = false;
    error = basics::Tr("not a regular file");
  } else if (info.st_size > kLargestFile) {
    ok = false;
    error = basics::Tr("larger than 64 KiB");
  }
  char buffer[4096];
  // A failed check skips the loop instead of returning, so the descriptor is closed on every way
  // out.
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      error = std::strerror(errno);
    } else if (n == 0) {
      break;
    } else {
      text.append(buffer, static_cast<std::size_t>(n));
      // Checked again while reading, since the file can grow after fstat. Exactly 65536 bytes
      // still pass; on failure `text` keeps what was read, and the caller drops it.
      ok = text.size() <= static_cast<std::size_t>(kLargestFile);
      if (!ok) error = basics::Tr("larger than 64 KiB");
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

// Never fails as a whole: a bad line adds a problem and leaves the configuration as the lines
// before it made it.
Configuration ParseConfiguration(std::string_view text,
                                 std::vector<ConfigurationProblem>& problems) {
  Configuration configuration;
  int number = 0;
  while (!text.empty()) {
    // Counted before any line is skipped, so blank and comment lines count too and the reported
    // number fits the file.
    ++number;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline. Without the test, npos + 1 would wrap to 0, nothing would
    // be removed and the loop would not end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);  // written on another system

    line = Trimmed(line);
    // Only a # at the start makes a comment here: `sync = git # x` has the value `git # x` and is
    // refused, while print-command leaves a later # to SplitShellWords.
    if (line.empty() || line.front() == '#') continue;
    if (line.find('\0') != std::string_view::npos) {
      problems.push_back({number, basics::Tr("a NUL byte")});
      continue;
    }
    // The first = divides the line, so a value may hold more of them: `print-command = p --x=1`
    // gives the value `p --x=1`.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      problems.push_back({number, basics::Tr("not of the form key = value")});
      continue;
    }
    const std::string_view key = Trimmed(line.substr(0, equals));
    const std::string_view value = Trimmed(line.substr(equals + 1));
    if (key.empty()) {
      problems.push_back({number, basics::Tr("no key before =")});
    } else if (key == kPrintCommand) {
      std::string problem;
      auto words = SplitShellWords(value, &problem);
      // An empty value gives an empty list, not a failure, and so takes back a command set on an
      // earlier line.
      if (words) {
        configuration.print_command = std::move(*words);
      } else {
        problems.push_back({number, std::string(kPrintCommand) + ": " + problem});
      }
    } else if (key == kSync) {
      if (value == "git") {
        configuration.sync = FolderSync::kGit;
      } else if (value.empty() || value == "none") {
        configuration.sync = FolderSync::kNone;
      } else {
        problems.push_back(
            {number, basics::Fill(basics::Tr("sync: \"{1}\" is not git or none"), {value})});
      }
    } else {
      problems.push_back({number, basics::Fill(basics::Tr("unknown key \"{1}\""), {key})});
    }
  }
  return configuration;
}

std::filesystem::path ConfigurationPath(const char* xdg_config_home, const char* home) {
  std::filesystem::path base;
  // A relative or empty value counts as unset, and HOME is tried next.
  if (xdg_config_home != nullptr && xdg_config_home[0] == '/') {
    base = xdg_config_home;
  } else if (home != nullptr && home[0] == '/') {
    base = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  return base / "diarix" / "diarix.conf";
}

std::filesystem::path ConfigurationPath() {
  return ConfigurationPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

Configuration ReadConfiguration(const std::filesystem::path& file, std::ostream& errors) {
  // No known location for the file: the defaults apply without a message.
  if (file.empty()) return {};
  std::string text;
  std::string error;
  bool missing = false;
  if (!ReadSmallFile(file, text, error, missing)) {
    if (!missing) {
      errors << basics::Fill(basics::Tr("{1}: {2}, the defaults apply"), {file.string(), error})
             << "\n";
    }
    return {};
  }
  std::vector<ConfigurationProblem> problems;
  Configuration configuration = ParseConfiguration(text, problems);
  for (const auto& problem : problems) {
    errors << basics::Fill(basics::Tr("{1}:{2}: {3}, the line is ignored"),
                           {file.string(), std::to_string(problem.line), problem.what})
           << "\n";
  }
  return configuration;
}

}  // namespace settings
