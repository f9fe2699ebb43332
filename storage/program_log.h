// SPDX-License-Identifier: MIT
#pragma once
// The diary's log, diarix.log in its state folder: every line the diary says on standard error
// (lines written back from the journal, lines put in rescue.txt, configuration errors, a second
// diary, a lost display), so that a user who started it from a menu, where nobody reads standard
// error, can read them later. Private (0600, in the 0700 state folder) and bounded: once it
// would pass kMostBytes it becomes diarix.log.1 (replacing an older one) and a new one begins.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "basics/file_layer.h"
#include "basics/io_result.h"

namespace storage {

class ProgramLog {
 public:
  static constexpr std::uint64_t kMostBytes = 256 * 1024;

  explicit ProgramLog(std::filesystem::path state_folder,
                      basics::FileLayer& files = basics::PosixFiles(),
                      std::uint64_t most_bytes = kMostBytes);

  // Appends `line` and a line end; the folder is made when it is missing. A log that cannot be
  // written is a result and nothing more: the line has been said on standard error already.
  basics::IoResult Append(std::string_view line);

  std::filesystem::path Path() const { return folder_ / "diarix.log"; }
  std::filesystem::path OlderPath() const { return folder_ / "diarix.log.1"; }

 private:
  std::filesystem::path folder_;
  basics::FileLayer& files_;
  std::uint64_t most_bytes_;
};

}  // namespace storage
