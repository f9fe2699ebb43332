// SPDX-License-Identifier: MIT
#pragma once
// The conflict copies sync tools leave beside a year file that changed on two machines at once
// (they never merge: one version keeps the name, the other is renamed), merged back into the
// year file line by line with the symmetric form (line_merge.h), so that every machine that
// merges the same pair writes the same bytes and the sync tool sees no new conflict.
//
// The names, of the year file "1990" (all four digits), and nothing looser:
//   Syncthing                 1990.sync-conflict-20261225-101010-ABCDEFG  (older: no device)
//   Nextcloud, ownCloud       1990 (conflicted copy 2026-12-25 101010)
//                             1990 (conflicted copy Name 2026-12-25 101010)
//   ownCloud before 2.5       1990_conflict-20261225-101010, 1990_conflict-Name-20261225-101010
//   Dropbox                   1990 (Name's conflicted copy 2026-12-25), ... 2026-12-25 (1))
//
// Each copy is merged into its year file, which is written whole under a temporary name in the
// diary folder, synced and renamed over the year file (the folder synced): a new file, never a
// change inside the old one, so a diary that has the old one open or read keeps it as it was and
// learns of the new one by its identity or by the rename in the folder. The copy's bytes are kept
// in the backup folder first; the copy leaves the diary folder only after the merged year file
// and the backup are durable, so it is merged once and a cut at any point loses nothing.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basics/file_layer.h"
#include "basics/io_result.h"
#include "storage/journal_files.h"

namespace storage {

// The backup folder's name in the diary's state folder: StateFolder() / kConflictBackups is
// $XDG_STATE_HOME/diarix/conflicts.
inline constexpr std::string_view kConflictBackups = "conflicts";

// The year file ("1990") whose conflict copy `name` is, by the names above; none for any other
// name.
std::optional<std::string> YearFileOfConflictCopy(std::string_view name);

struct ConflictCopyOutcome {
  enum class Problem {
    kNone,          // merged, kept in the backup folder and gone from the diary folder
    kNotAYearFile,  // not the size of a year file of its year, or not a plain file: left there
    kNoYearFile,    // its year file is missing, or of another size: left there
    kFailed,        // a call failed (`failure`): left there, merged again next time
  };
  std::string name;       // the copy's name in the diary folder
  std::string year_file;  // its year file's name
  int taken_in = 0;       // records of the year file that changed
  int moved = 0;          // of them, lines of a conflict moved to a free line of their day
  int rescued = 0;        // lines of a conflict that found none: in the rescue file
  Problem problem = Problem::kNone;
  basics::IoResult failure = basics::IoResult::kOk;
  std::filesystem::path backup;  // where the copy's bytes are kept
};

// Merges every conflict copy of a year file in `diary_folder`, in name order, into its year
// file; keeps each copy's bytes in `backup_folder` (made private when missing) under its name,
// a full stop and the CRC-32 of its bytes in hex (".1", ".2" ... after that when another copy
// of other bytes had the name); lines that find no place go to the rescue file of `rescue`.
std::vector<ConflictCopyOutcome> MergeConflictCopies(
    const std::filesystem::path& diary_folder, const std::filesystem::path& backup_folder,
    JournalFiles& rescue, basics::FileLayer& files = basics::PosixFiles());
// The same for the names given, in their order, as a folder watch reports them; a name that is
// no year file's conflict copy is passed over.
std::vector<ConflictCopyOutcome> MergeConflictCopies(
    const std::vector<std::string>& names, const std::filesystem::path& diary_folder,
    const std::filesystem::path& backup_folder, JournalFiles& rescue,
    basics::FileLayer& files = basics::PosixFiles());

}  // namespace storage
