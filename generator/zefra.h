// SPDX-License-Identifier: MIT
#pragma once
// zefra, the year file generator: asks for a drive letter and a four-digit year on the text
// screen and writes that year's empty YearFile on the drive. Drive C is where the diary looks
// (drive_c/diarix in the drives folder); every other drive X is the folder drive_x, which must
// exist. A file already there that holds an entry is kept as <name>.BAK (or .BAK.2, .BAK.3, ...
// when that is taken: a backup is never replaced); one without an entry is simply replaced. The
// new file takes the year's name only once it is whole and on the disk. While a diary holds the
// folder, zefra touches nothing and ends with run-time error 5.

#include <filesystem>
#include <string>

#include "console/console.h"
#include "storage/file_system.h"

namespace generator {

// Exit status after Ctrl+Break (Ctrl+C) or the end of the keys.
inline constexpr int kExitBreak = 130;
// Exit status when the keys ended while a refused year (one before 1583) waited to be typed
// again: no file was written, and the program says why.
inline constexpr int kExitRefusedYear = 1;

// One run from the dialogue to the closing message. Returns the exit code: 0 after a written
// file; the I/O error number after a failed file operation, reported as one line
// "Runtime error N: <meaning> (<file name>)" on the text screen; kExitRefusedYear, with the
// year text in `refused_year`, when the console asked to end after a refused year;
// kExitBreak when it asked to end otherwise.
int RunZefra(console::TextConsole& console, storage::FileSystem& files,
             const std::filesystem::path& drives_folder, std::string* refused_year = nullptr);

}  // namespace generator
