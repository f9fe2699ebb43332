// SPDX-License-Identifier: MIT
#pragma once
// Taking over a journal written before entries named their drives folder: the one journal in the
// state folder itself, which any drives folder sharing the state folder may have written. An
// entry of it is taken into a drives folder's own journal only when that folder's year file
// shows it is the folder's: the record holds the line the entry typed, or holds the line the
// entry started from and that line is not empty. Any other entry cannot be placed for certain;
// it is written into no year file and goes to the old journal's rescue file, where it can be
// read and copied back by hand. The old journal keeps what fails on the way, for the next start.

#include <filesystem>
#include <string>

#include "storage/file_system.h"
#include "storage/journal.h"
#include "storage/journal_files.h"

namespace storage {

struct AdoptionReport {
  Journal::OpenReport opened;                // reading the old journal
  int taken = 0;                             // entries moved into the drives folder's own journal
  int rescued = 0;                           // entries moved to the old journal's rescue file
  IoResult failure = basics::IoResult::kOk;  // what kept the old journal's entries where they are
  std::filesystem::path journal_path;        // the old journal
  std::filesystem::path rescue_path;         // its rescue file
};

// `old_files` holds the old journal, `own_files` the journal of `drives` (an absolute path,
// named as in its entries by `identity`). Holds a lock of the old journal's folder while it works;
// when another diary holds it, nothing is done this time.
AdoptionReport AdoptJournalWithoutDrives(JournalFiles& old_files, JournalFiles& own_files,
                                         const DrivesIdentity& identity, FileSystem& files,
                                         const std::filesystem::path& drives);

}  // namespace storage
