// SPDX-License-Identifier: MIT
#pragma once
// zefra, the year file generator: asks for a drive letter and a four-digit year on the text
// screen and writes that year's empty YearFile on the drive. Drive C is where the diary looks
// (drive_c/diarix in the drives folder); every other drive X is the folder drive_x, which must
// exist. A file already there is kept as the same name with ".BAK" appended.

#include <filesystem>

#include "console/console.h"
#include "storage/file_system.h"

namespace generator {

// Exit status after Ctrl+Break (Ctrl+C) or the end of the keys.
inline constexpr int kExitBreak = 130;

// One run from the dialogue to the closing message. Returns the exit code: 0 after a written
// file; the I/O error number after a failed file operation, reported as one line
// "Runtime error N: <meaning> (<file name>)" on the text screen; kExitBreak when the console
// asked to end.
int RunZefra(console::TextConsole& console, storage::FileSystem& files,
             const std::filesystem::path& drives_folder);

}  // namespace generator
