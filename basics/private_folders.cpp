// SPDX-License-Identifier: MIT
#include "basics/private_folders.h"

#include <cerrno>

namespace basics {

IoResult MakePrivateFolders(const std::filesystem::path& folder, FileLayer& files) {
  // Folder by folder, as mkdir -p with a mode gives the mode only to the last one.
  std::filesystem::path at;
  for (const auto& part : folder) {
    const std::filesystem::path parent = at.empty() ? std::filesystem::path(".") : at;
    at /= part;
    if (files.MakeFolder(at, 0700) == IoResult::kOk) {
      if (const IoResult synced = files.SyncFolder(parent); synced != IoResult::kOk) return synced;
      continue;
    }
    const int error_number = errno;  // EEXIST for every folder that is already there
    FileStatus status;
    if (files.StatusOf(at, true, status) != IoResult::kOk)
      return IoResultFromErrno(error_number, IoResult::kPathNotFound);
    if (!status.IsFolder()) return IoResult::kPathNotFound;
  }
  return IoResult::kOk;
}

}  // namespace basics
