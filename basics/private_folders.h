// SPDX-License-Identifier: MIT
#pragma once
// Folders for the programs' own files: every folder made on the way is private (mode 0700), the
// parents too, and each one's parent is synced so the new folder outlasts a power cut; folders
// that are already there, or symlinks to folders, stay as they are.

#include <filesystem>

#include "basics/file_layer.h"
#include "basics/io_result.h"

namespace basics {

// Makes `folder` and the parents it lacks through `files`; IoResult::kOk when it is a folder
// afterwards, IoResult::kPathNotFound when something on the way is not a folder, or the DOS
// number of the failed mkdir or folder sync.
IoResult MakePrivateFolders(const std::filesystem::path& folder, FileLayer& files = PosixFiles());

}  // namespace basics
