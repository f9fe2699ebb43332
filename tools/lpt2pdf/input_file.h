// SPDX-License-Identifier: MIT
#pragma once
// What lpt2pdf reads: the port file or a named file, opened so that nothing can block it (a FIFO
// or a device is refused), or standard input, kept in an unnamed scratch file when it is a pipe.
// Either way its bytes can be read more than once, and at most kMaxInputBytes of them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "basics/file_layer.h"
#include "tools/lpt2pdf/output_file.h"

namespace lpt2pdf {

// Far above what the diary prints (a month is about 6 KB); a larger input is not a print.
inline constexpr std::uint64_t kMaxInputBytes = 256ull << 20;

class InputFile {
 public:
  // A named file. Empty on failure, with `error` set.
  static std::optional<InputFile> Open(const std::filesystem::path& path, std::string& error);
  // Standard input (`fd`, not closed): read where it stands; a pipe is first copied whole into
  // a scratch file in `scratch_folder`.
  static std::optional<InputFile> FromStream(int fd, const std::filesystem::path& scratch_folder,
                                             std::string& error);
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  ~InputFile() = default;

  // Hands the bytes to `chunk` in pieces of up to 64 KB, from the first, until it returns
  // false; the same bytes every time, even when the file grows meanwhile. Returns an error
  // text, or empty.
  std::string Read(const std::function<bool(std::string_view)>& chunk) const;

  std::uint64_t size() const { return size_; }
  std::uint64_t device() const { return device_; }
  std::uint64_t inode() const { return inode_; }
  const std::string& name() const { return name_; }

 private:
  InputFile() = default;
  int fd_ = -1;
  basics::Descriptor owned_file_;  // a named file's; standard input is not closed
  std::uint64_t start_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t device_ = 0, inode_ = 0;  // of a named file
  std::string name_;
  std::optional<TempFile> scratch_;
};

}  // namespace lpt2pdf
