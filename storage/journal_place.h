// SPDX-License-Identifier: MIT
#pragma once
// Where the line journal of a drives folder is kept: a folder of its own in the state folder,
// named after the drives folder's path, so that diaries of other drives folders that share the
// state folder (another XDG_DATA_HOME) never read, replay or rewrite each other's journal, also
// while they run at the same time.

#include <filesystem>

#include "storage/journal_format.h"

namespace storage {

// The drives folder as its journal entries name it: its path with symlinks resolved as far as
// it exists, and its device and inode (0 when it cannot be looked at).
DrivesIdentity IdentifyDrivesFolder(const std::filesystem::path& drives);

// The journal's folder for `drives` in `state`: "drives-" and 16 hex digits of a hash of the
// path.
std::filesystem::path JournalFolder(const std::filesystem::path& state,
                                    const DrivesIdentity& drives);

}  // namespace storage
