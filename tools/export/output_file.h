// SPDX-License-Identifier: MIT
#pragma once
// Where an export goes when --output names a file. The file named is never opened: the export is
// written into a new temporary file beside it (0600, created exclusively) and renamed over the
// name once it is whole and on the disk, so an export that fails or is killed leaves the old
// file as it was, and no existing file's bytes are ever changed.

#include <filesystem>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "tools/common/temp_file.h"

namespace diarix_export {

// Why `target` must not receive an export, or an empty text when it may: a name inside the diary
// folder, a four-digit name, an existing symlink or file that is not regular, a file of a
// YearFile's size, or one of the files being read.
std::string RefuseOutputTarget(const std::filesystem::path& target,
                               const std::filesystem::path& diary_folder,
                               const std::vector<std::filesystem::path>& inputs);

class OutputFile {
 public:
  OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file for `target`; an empty text, or why it failed.
  std::string Open(const std::filesystem::path& target);
  std::ostream& Stream() { return stream_; }
  // Writes out what is buffered, syncs the file, renames it to the target and syncs the folder.
  std::string Commit();

 private:
  class Buffer final : public std::streambuf {
   public:
    int fd = -1;
    bool failed = false;
    int error = 0;  // errno of the failed write
    Buffer();
    int_type overflow(int_type c) override;
    int sync() override;

   private:
    bool Drain();
    std::vector<char> space_;
  };

  std::filesystem::path target_;
  std::optional<tool_files::TempFile> file_;  // removed again unless Commit renamed it
  Buffer buffer_;
  std::ostream stream_;
};

}  // namespace diarix_export
