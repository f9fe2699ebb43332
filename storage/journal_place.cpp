// SPDX-License-Identifier: MIT
#include "storage/journal_place.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <system_error>

namespace storage {

DrivesIdentity IdentifyDrivesFolder(const std::filesystem::path& drives) {
  DrivesIdentity identity;
  std::error_code error;
  std::filesystem::path path = std::filesystem::weakly_canonical(drives, error);
  // On success absolute() clears the error, so the next check sees only its own failure; symlinks
  // stay unresolved here.
  if (error) path = std::filesystem::absolute(drives, error);
  if (error) path = drives;
  identity.path = path.lexically_normal().string();
  struct stat info {};
  if (::stat(identity.path.c_str(), &info) == 0) {
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
  }
  return identity;
}

// Only the path is hashed, so a disk mounted again under another device number keeps its journal
// folder.
std::filesystem::path JournalFolder(const std::filesystem::path& state,
                                    const DrivesIdentity& drives) {
  // FNV-1a, 64 bits: a name that stays the same from build to build and machine to machine.
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : drives.path) {
    // Without the cast, a signed char would sign-extend: byte 0xC3 would also flip the upper 56
    // bits, giving another name on such platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  // "drives-", 16 digits and the terminating zero take 24 bytes.
  char name[32];
  std::snprintf(name, sizeof name, "drives-%016llx", static_cast<unsigned long long>(hash));
  return state / name;
}

}  // namespace storage
