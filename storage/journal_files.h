// SPDX-License-Identifier: MIT
#pragma once
// Where the line journal and its rescue file are kept: whole files of bytes in one folder of
// their own, outside the drives folder, so that a read-only or synced drives folder does not
// stop the journal. The POSIX implementation serves the diary; tests wrap it to make a chosen
// call fail.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "basics/io_result.h"

namespace basics {
class FileLayer;
}

namespace storage {

using basics::IoResult;

// The most a journal read takes. A journal holds about 180 bytes a line taken since its month
// was last written, so a bigger one was not made by the diary (a sparse file, random bytes), and
// reading it whole could cost the memory and the time of every start.
inline constexpr std::size_t kMaxJournalBytes = std::size_t{8} << 20;

class JournalFiles {
 public:
  virtual ~JournalFiles() = default;
  virtual std::filesystem::path PathOf(std::string_view name) const = 0;
  // The whole file, but never more than kMaxJournalBytes + 1 bytes (more than that many say the
  // file is bigger); IoResult::kFileNotFound when it does not exist. Only a regular file is read.
  virtual IoResult Read(std::string_view name, std::vector<std::uint8_t>& bytes) = 0;
  // Appends and makes the bytes durable before it returns: fsync of the file, and of the folder
  // when the file is new. The folder is made (0700) when it is missing, the file 0600. A failed
  // append cuts the file back to its old length where it can.
  virtual IoResult Append(std::string_view name, std::span<const std::uint8_t> bytes) = 0;
  // Replaces the file whole: a temporary name in the same folder, fsync, rename, fsync of the
  // folder. No bytes remove the file (and sync the folder).
  virtual IoResult Replace(std::string_view name, std::span<const std::uint8_t> bytes) = 0;
  // Gives the file `from` the name `to` (replacing what had it) and syncs the folder.
  virtual IoResult Rename(std::string_view from, std::string_view to) = 0;
};

std::unique_ptr<JournalFiles> MakePosixJournalFiles(std::filesystem::path folder);
// The same over another file layer (a test's); `files` must outlive what is made.
std::unique_ptr<JournalFiles> MakePosixJournalFiles(std::filesystem::path folder,
                                                    basics::FileLayer& files);

}  // namespace storage
