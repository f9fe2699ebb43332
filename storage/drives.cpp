// SPDX-License-Identifier: MIT
#include "storage/drives.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace storage {
namespace {

std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return "/";
}

}  // namespace

std::filesystem::path DrivesFolder() {
  // The XDG rule: a relative XDG_DATA_HOME is invalid and is ignored.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    return std::filesystem::path(data) / "diarix";
  }
  return HomeFolder() / ".local" / "share" / "diarix";
}

std::filesystem::path DriveFolder(const std::filesystem::path& drives, char letter) {
  const char lower =
      (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
  return drives / (std::string("drive_") + lower);
}

std::filesystem::path DiaryFolder(const std::filesystem::path& drives) {
  return DriveFolder(drives, 'C') / "diarix";
}

console::IoResult EnsureDiaryFolder(const std::filesystem::path& drives) {
  // Folder by folder, so that every folder made here, the parents too, is private (0700).
  std::filesystem::path folder;
  for (const auto& part : DiaryFolder(drives)) {
    folder /= part;
    if (::mkdir(folder.c_str(), 0700) == 0) continue;
    const int error_number = errno;  // EEXIST for every folder that is already there
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
      return console::IoResultFromErrno(error_number, console::kIoPathNotFound);
    if (!S_ISDIR(info.st_mode)) return console::kIoPathNotFound;
  }
  return console::kIoOk;
}

}  // namespace storage
