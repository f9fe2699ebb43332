// SPDX-License-Identifier: MIT
#include "tools/common/temp_file.h"

#include <cerrno>
#include <cstring>

namespace tool_files {

namespace fs = std::filesystem;

std::string FileError::Text() const {
  return path.string() + ": " + std::strerror(error);
}

// The file layer takes unsigned bytes, so the pointer is recast without a copy; every result but
// kOk becomes false, and the reason is left in errno.
bool WriteAll(int fd, const char* data, std::size_t length) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  return basics::WriteAll(basics::PosixFiles(), fd, {bytes, length}) == basics::IoResult::kOk;
}

std::optional<TempFile> TempFile::Create(const fs::path& prefix, FileError& failure) {
  basics::NewFile file;
  // The braced list below is evaluated left to right, so errno is read before FolderOf can change
  // it.
  if (basics::NewFile::CreateUnique(basics::PosixFiles(), prefix, file) != basics::IoResult::kOk) {
    // The file's folder is what is missing or refuses it: the temporary name means nothing to
    // the user.
    failure = {FileError::Step::kCreate, errno, basics::FolderOf(prefix)};
    return std::nullopt;
  }
  return TempFile(std::move(file));
}

FileError TempFile::CommitAs(const fs::path& target) {
  using Step = basics::NewFile::Step;
  Step failed = Step::kNone;
  if (file_.CommitAs(target, &failed) == basics::IoResult::kOk) return {};
  // Kept at once, as building the paths below may allocate and overwrite errno.
  const int error = errno;
  switch (failed) {
    // kCreate and kNone are reported as kSync too: a FileError with kNone tests false and would
    // pass for success.
    case Step::kSync:
    case Step::kCreate:
    case Step::kNone:
      return {FileError::Step::kSync, error, file_.path()};
    case Step::kRename:
      return {FileError::Step::kRename, error, target};
    case Step::kSyncFolder:
      return {FileError::Step::kSyncFolder, error, basics::FolderOf(target)};
  }
  // Reached only if `failed` holds none of the listed steps.
  return {FileError::Step::kSync, error, file_.path()};
}

void TempFile::Unlink() {
  file_.Unlink();
}

}  // namespace tool_files
