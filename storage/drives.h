// SPDX-License-Identifier: MIT
#pragma once
// Where the DOS drives live on this machine. The drives folder is $XDG_DATA_HOME/diarix, or
// ~/.local/share/diarix when XDG_DATA_HOME is unset or not absolute; drive X is its folder
// drive_x. The diary's files are in drive C's folder diarix.

#include <filesystem>

#include "basics/io_result.h"

namespace storage {

std::filesystem::path DrivesFolder();
// Folder of drive `letter` (A..Z, either case) inside `drives`.
std::filesystem::path DriveFolder(const std::filesystem::path& drives, char letter);
// drive_c/diarix inside `drives`.
std::filesystem::path DiaryFolder(const std::filesystem::path& drives);
// Creates drive_c/diarix (mode 0700, parents too) when it is missing.
basics::IoResult EnsureDiaryFolder(const std::filesystem::path& drives);

// Where the diary keeps its line journal, apart from the drives: $XDG_STATE_HOME/diarix, or
// ~/.local/state/diarix when XDG_STATE_HOME is unset or not absolute.
std::filesystem::path StateFolder();

}  // namespace storage
