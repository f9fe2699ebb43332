// SPDX-License-Identifier: MIT
#include "basics/private_folders.h"

#include <sys/stat.h>

#include <cerrno>

namespace basics {

IoResult MakePrivateFolders(const std::filesystem::path& folder) {
  // Folder by folder, as mkdir -p with a mode gives the mode only to the last one.
  std::filesystem::path at;
  for (const auto& part : folder) {
    at /= part;
    if (::mkdir(at.c_str(), 0700) == 0) continue;
    const int error_number = errno;  // EEXIST for every folder that is already there
    struct stat info {};
    if (::stat(at.c_str(), &info) != 0)
      return IoResultFromErrno(error_number, IoResult::kPathNotFound);
    if (!S_ISDIR(info.st_mode)) return IoResult::kPathNotFound;
  }
  return IoResult::kOk;
}

}  // namespace basics
