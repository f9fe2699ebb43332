// SPDX-License-Identifier: MIT
#include "tools/sync/repository_files.h"

#include <algorithm>

namespace diarix_sync {

// Holds the texts that confine the repository to year files, and builds commit subjects and the
// merge driver's command line. In both kinds of text a later matching line overrides an earlier
// one, so the general rule stands first and the exceptions follow. IsYearFileName is the same
// four-digit test in code, and CommitSubject uses it to pick the years out of the paths.
const std::string_view kAttributesText =
    "# diarix-sync: year files merge line by line with diarix-merge; nothing else merges.\n"
    "* binary\n"
    "/[0-9][0-9][0-9][0-9] merge=diarix\n";

const std::string_view kIgnoreText =
    "# diarix-sync: only the year files are shared. Backups (*.BAK), the temporary files of a\n"
    "# save and anything else in the folder stay on this machine; the journal, the lock and the\n"
    "# screenshots live outside this folder.\n"
    "/*\n"
    "!/[0-9][0-9][0-9][0-9]\n"
    "!/.gitattributes\n"
    "!/.gitignore\n";

const std::string_view kLocalAttributesText =
    "* binary -filter -ident -working-tree-encoding -export-subst -eol\n"
    "/[0-9][0-9][0-9][0-9] merge=diarix\n";

bool IsYearFileName(std::string_view name) {
  return name.size() == 4 &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string CommitSubject(const std::vector<std::string>& paths, const std::string& host) {
  std::vector<std::string> years;
  for (const auto& path : paths) {
    if (IsYearFileName(path)) years.push_back(path);
  }
  // Sorted so that the subject does not depend on the order of the paths.
  std::sort(years.begin(), years.end());
  std::string subject = "diarix: ";
  if (years.empty()) subject += "settings";
  for (std::size_t i = 0; i < years.size(); ++i) subject += (i > 0 ? ", " : "") + years[i];
  return subject + " from " + host;
}

std::string DriverCommand(const std::string& program) {
  const bool plain = std::all_of(program.begin(), program.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '.' || c == '_' || c == '-' || c == '+';
  });
  if (plain) return program + " %O %A %B %P";
  std::string quoted(1, '\'');
  for (const char c : program) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
      // and reopens them: it's becomes 'it'\''s'.
      quoted.append("'\\''");
    } else {
      quoted.push_back(c);
    }
  }
  quoted.push_back('\'');
  return quoted + " %O %A %B %P";
}

}  // namespace diarix_sync
