// SPDX-License-Identifier: MIT
#pragma once
// What the diary folder's repository holds besides the year files, and how its commits are
// named. Only the year files (four-digit names at the top) and the two files below are ever
// shared: everything else in the folder (backups, temporary files of a save, a sync tool's
// conflict copies) stays on its machine.

#include <string>
#include <string_view>
#include <vector>

namespace diarix_sync {

// ".gitattributes": year files merge with the driver "diarix", everything else is binary.
extern const std::string_view kAttributesText;
// ".gitignore": every name but the year files and these two files.
extern const std::string_view kIgnoreText;
// .git/info/attributes: the same rule as .gitattributes, where it outranks whatever a commit
// from the remote puts into .gitattributes, with every attribute that could name a program of
// the user's configuration (a filter) taken away.
extern const std::string_view kLocalAttributesText;

// The variable through which diarix-sync learns how each run of the merge driver ended: when it
// is set, the driver appends its exit status, one line, to the file it names.
inline constexpr std::string_view kMergeOutcomesVariable = "DIARIX_MERGE_OUTCOMES";
// The locale of diarix-sync's messages, for the merge driver's: git runs in the C locale, so that
// its output reads the same everywhere, and passes it on to the driver.
inline constexpr std::string_view kMessagesLocaleVariable = "DIARIX_MESSAGES_LOCALE";

// Four digits, nothing else: the name of a year file.
bool IsYearFileName(std::string_view name);

// "diarix: 1990, 1991 from HOST" for the year files among `paths`; "diarix: settings from HOST"
// when none is.
std::string CommitSubject(const std::vector<std::string>& paths, const std::string& host);

// The driver's command line for git's configuration: `program` %O %A %B %P (base, ours, theirs, the
// file's name), the program's path
// quoted for the shell git runs it with when it holds anything but plain characters.
std::string DriverCommand(const std::string& program);

}  // namespace diarix_sync
