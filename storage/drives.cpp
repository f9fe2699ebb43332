// SPDX-License-Identifier: MIT
#include "storage/drives.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "basics/private_folders.h"

namespace storage {
namespace {

// Works out paths for the data and state folders: an absolute XDG variable wins, otherwise the
// home folder comes from HOME, then the password entry, then the root. EnsureDiaryFolder is the
// one function here that creates anything; the others return paths that may not exist yet.
std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    // Copied into a path on return, because getpwuid's entry is static storage that a later call
    // may overwrite.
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

std::filesystem::path StateFolder() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    return std::filesystem::path(state) / "diarix";
  }
  return HomeFolder() / ".local" / "state" / "diarix";
}

std::filesystem::path DriveFolder(const std::filesystem::path& drives, char letter) {
  // Folds ASCII capitals alone, whatever the locale: 'C' gives drive_c, and other characters are
  // kept as they are.
  const char lower =
      (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
  return drives / (std::string("drive_") + lower);
}

std::filesystem::path DiaryFolder(const std::filesystem::path& drives) {
  return DriveFolder(drives, 'C') / "diarix";
}

basics::IoResult EnsureDiaryFolder(const std::filesystem::path& drives) {
  return basics::MakePrivateFolders(DiaryFolder(drives));
}

}  // namespace storage
