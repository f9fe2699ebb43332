// SPDX-License-Identifier: MIT
#pragma once
// The line journal: every line the diary takes is appended here and on the disk before the
// editor returns, so that no line depends on the month being saved later. Entries leave the
// journal when their record is in its YearFile (after a save, or written back from here); an
// entry that cannot be written back because its record was changed elsewhere, and any bytes
// that are not a valid entry, are moved to the rescue file beside it, a text the user can read.
// A journal that cannot be read whole is never rewritten: nothing in it is ever lost.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "storage/journal_files.h"
#include "storage/journal_format.h"
#include "storage/line_merge.h"

namespace storage {

inline constexpr std::string_view kJournalName = "journal";
inline constexpr std::string_view kRescueName = "rescue.txt";

class Journal {
 public:
  // `files` must outlive the journal.
  explicit Journal(JournalFiles& files);

  struct OpenReport {
    IoResult read =
        basics::IoResult::kOk;  // not IoResult::kOk: the file is kept as it is and never rewritten
    int damaged_parts = 0;      // moved to the rescue file (or kept, see rescue)
    std::size_t damaged_bytes = 0;
    IoResult rescue = basics::IoResult::kOk;  // writing them to the rescue file
  };
  // Reads what earlier runs left: their entries become Pending().
  OpenReport Open();

  // Appends the entry; durable when the result is IoResult::kOk. The entry is pending either way,
  // as the line it stands for is in memory until its month is written.
  IoResult Append(const JournalEntry& entry);

  const std::vector<JournalEntry>& Pending() const { return pending_; }
  bool Empty() const { return pending_.empty(); }

  // The entries whose `leave` flag is set leave the journal; those of them in `rescued` (with
  // the record their file holds instead) are written to the rescue file first. Returns that
  // write's result: when it fails, nothing leaves. A journal that cannot be rewritten after
  // that still holds entries whose records are in their files; writing them back again later
  // changes nothing, so that is no failure.
  struct Rescued {
    JournalEntry entry;
    LineRecord file_bytes{};
  };
  IoResult Settle(const std::vector<bool>& leave, std::span<const Rescued> rescued);

  // Writes lines a merge found no place for to the rescue file, as RescueUnplacedLines does.
  IoResult Rescue(std::string_view year_file, int year, std::span<const UnplacedLine> lines);

  std::filesystem::path Path() const;
  std::filesystem::path RescuePath() const;

 private:
  IoResult Rewrite();

  JournalFiles& files_;
  std::vector<JournalEntry> pending_;
  bool keep_file_ = false;
};

// The rescue file's line for an entry, or for damaged bytes.
std::string RescueText(const JournalEntry& entry, const LineRecord& file_bytes);
std::string RescueText(const DamagedPart& part);
// The rescue file's line for a line of the file of `year`, shown as `year_file`, that a merge
// found no empty line for.
std::string RescueText(std::string_view year_file, int year, const UnplacedLine& line);

// Appends the lines of the file of `year` (named `year_file` in the text) that a merge found no
// place for to the rescue file of `files`, each with its date and line, and makes them durable.
// Programs that merge year files outside the diary use the diary's state folder
// (MakePosixJournalFiles(StateFolder())), where the diary's own rescue file lies.
IoResult RescueUnplacedLines(JournalFiles& files, std::string_view year_file, int year,
                             std::span<const UnplacedLine> lines);

}  // namespace storage
