// SPDX-License-Identifier: MIT
#pragma once
// A new file made whole under a temporary name before it takes its real one: created exclusively
// with mode 0600 (so never through a symlink somebody planted), written, flushed to the disk,
// renamed over its name, and its folder flushed so that the new name survives a power cut. An
// output that fails or is killed half-way leaves what was at the name as it was. The export and
// lpt2pdf write their files this way; lpt2pdf also keeps unnamed scratch files in one.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "basics/file_layer.h"

namespace tool_files {

// A failed call: which step, its errno and the name it was given.
struct FileError {
  enum class Step { kNone, kCreate, kSync, kRename, kSyncFolder };
  Step step = Step::kNone;
  int error = 0;
  std::filesystem::path path;
  explicit operator bool() const { return step != Step::kNone; }
  // "path: reason".
  std::string Text() const;
};

// Writes all `length` bytes to `fd`, again after an interruption. False when a write fails, with
// errno set (EIO for a write that took no byte).
bool WriteAll(int fd, const char* data, std::size_t length);

class TempFile {
 public:
  // A new file named `prefix` and six random letters and digits ("out.csv." gives
  // "out.csv.a8Zq0x"). Empty on failure, with `failure` set.
  static std::optional<TempFile> Create(const std::filesystem::path& prefix, FileError& failure);
  TempFile(TempFile&& other) noexcept = default;
  TempFile& operator=(TempFile&&) = delete;
  TempFile(const TempFile&) = delete;
  // Closes the file and removes its name, unless CommitAs gave it the target's.
  ~TempFile() = default;

  int fd() const { return file_.file().fd(); }
  const std::filesystem::path& path() const { return file_.path(); }
  // Flushes the file to the disk, closes it, renames it to `target` (in the same folder) and
  // flushes the folder. Stops at the first step that fails; after a failed kSyncFolder the file
  // already has its new name.
  FileError CommitAs(const std::filesystem::path& target);
  // Takes the name away at once: the file lives on as long as the descriptor, and nothing is
  // left behind whatever ends the process.
  void Unlink();

 private:
  explicit TempFile(basics::NewFile file) : file_(std::move(file)) {}
  basics::NewFile file_;
};

}  // namespace tool_files
