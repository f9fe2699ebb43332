// SPDX-License-Identifier: MIT
#pragma once
// Where lpt2pdf writes: a new file made whole under a temporary name in the target's folder and
// renamed into place, so that an interrupted run leaves the old file as it was, a symlink
// planted at the target is replaced rather than written through, and nothing ever lands on a
// diary year file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lpt2pdf {

// A YearFile by its name (four digits, as 1990) or by one of the two sizes a year's file has
// (365 or 366 days and two spare days, 14 records of 70 bytes).
bool LooksLikeYearFile(const std::filesystem::path& path, std::optional<std::uintmax_t> size);

// Writes all `length` bytes to `fd`, again after an interruption; false when a write fails.
bool WriteAll(int fd, const char* data, std::size_t length);

// Why `output` must not be written, or empty when it may: a year file, something that is not a
// regular file (a symlink, a folder, a device), or the input itself (`input_device`,
// `input_inode` of the file read, 0 for none).
std::string RefusedOutput(const std::filesystem::path& output, std::uint64_t input_device = 0,
                          std::uint64_t input_inode = 0);

// A file created with O_CREAT | O_EXCL | O_NOFOLLOW and mode 0600 under a fresh name. Removed
// again when it is destroyed before CommitAs succeeded.
class TempFile {
 public:
  // In `folder`, named "." + `stem` + a random suffix. Empty on failure, with `error` set.
  static std::optional<TempFile> Create(const std::filesystem::path& folder, std::string_view stem,
                                        std::string& error);
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  TempFile(const TempFile&) = delete;
  ~TempFile();

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  // Flushes the file to the disk, closes it, renames it to `target` (in the same folder) and
  // flushes the folder, so the new name survives a power cut. Returns an error text, or empty.
  std::string CommitAs(const std::filesystem::path& target);
  // Takes the name away at once: the file lives on as long as the descriptor, and nothing is
  // left behind whatever ends the process.
  void Unlink();

 private:
  TempFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::filesystem::path path_;
  bool named_ = true;
};

}  // namespace lpt2pdf
