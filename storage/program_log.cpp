// SPDX-License-Identifier: MIT
#include "storage/program_log.h"

#include <fcntl.h>

#include <string>
#include <utility>

#include "basics/private_folders.h"

namespace storage {

using basics::IoResult;

// Keeps a log within a size limit, opening and closing it for each line so that no descriptor is
// held between calls. Append makes the folder, moves a full log to the older name, then writes.
ProgramLog::ProgramLog(std::filesystem::path state_folder, basics::FileLayer& files,
                       std::uint64_t most_bytes)
    : folder_(std::move(state_folder)), files_(files), most_bytes_(most_bytes) {}

IoResult ProgramLog::Append(std::string_view line) {
  if (const IoResult made = basics::MakePrivateFolders(folder_, files_); made != IoResult::kOk) {
    return made;
  }
  const std::string text = std::string(line) + "\n";
  basics::FileStatus status;
  // The new line counts too: with a limit of 100, a 95-byte log takes 5 more bytes, but 6 move it
  // away first. Without a status the move is skipped.
  if (files_.StatusOf(Path(), false, status) == IoResult::kOk && status.IsRegular() &&
      status.size + text.size() > most_bytes_) {
    if (const IoResult moved = files_.Rename(Path(), OlderPath()); moved != IoResult::kOk) {
      return moved;
    }
  }
  basics::Descriptor log;
  if (const IoResult opened =
          files_.Open(Path(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0600, log);
      opened != IoResult::kOk) {
    return opened;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const IoResult written = log.WriteAll({bytes, text.size()});
  const IoResult closed = log.Close();
  return written != IoResult::kOk ? written : closed;
}

}  // namespace storage
