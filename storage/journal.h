// SPDX-License-Identifier: MIT
#pragma once
// The line journal: every line the diary takes is appended here and on the disk before the
// editor returns, so that no line depends on the month being saved later. Entries leave the
// journal when their record is in its YearFile (after a save, or written back from here); an
// entry that cannot be written back because its record was changed elsewhere, and any bytes
// that are not a valid entry, are moved to the rescue file beside it, a text the user can read.
// A journal that cannot be read whole is never rewritten: nothing in it is ever lost.

#include <cstdint>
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
inline constexpr std::string_view kTooLargeName = "journal.too-large";

class Journal {
 public:
  // `files` must outlive the journal. `drives` is the drives folder the journal is kept for:
  // its entries are written naming it, and entries read that name another folder (or none) are
  // never Pending(); they stay in the file as they are. Without a known folder every entry is
  // taken.
  explicit Journal(JournalFiles& files, DrivesIdentity drives = {});

  struct OpenReport {
    IoResult read =
        basics::IoResult::kOk;  // not IoResult::kOk: the file is kept as it is and never rewritten
    int damaged_parts = 0;      // moved to the rescue file (or kept, see rescue)
    std::size_t damaged_bytes = 0;
    IoResult rescue = basics::IoResult::kOk;  // writing them to the rescue file
    int foreign = 0;             // entries of another drives folder, or of none, kept as they are
    std::string foreign_folder;  // the drives folder the first of them names; empty: none
    // Bigger than kMaxJournalBytes: only that much was read; the file was moved whole to
    // TooLargePath() (IoResult::kOk), or could not be (then it is kept as it is and no line is
    // appended to it, as none past the bound would be read again).
    bool too_large = false;
    IoResult moved = basics::IoResult::kOk;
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
  std::filesystem::path TooLargePath() const;

 private:
  IoResult Rewrite();

  struct Foreign {
    JournalEntry entry;
    DrivesIdentity drives;
  };

  JournalFiles& files_;
  DrivesIdentity drives_;
  std::vector<JournalEntry> pending_;
  std::vector<Foreign> foreign_;
  bool keep_file_ = false;
  bool no_appends_ = false;  // the file is too large to be read whole: nothing goes into it
};

// The rescue file's line for an entry, or for damaged bytes: their offset, count and hex dump,
// of no more than `dump_bytes` of them.
std::string RescueText(const JournalEntry& entry, const LineRecord& file_bytes);
std::string RescueText(const DamagedPart& part, std::size_t dump_bytes = SIZE_MAX);
// The rescue file's line for a line of the file of `year`, shown as `year_file`, that a merge
// found no empty line for.
std::string RescueText(std::string_view year_file, int year, const UnplacedLine& line);

// Appends the lines of the file of `year` (named `year_file` in the text) that a merge found no
// place for to the rescue file of `files`, each with its date and line, and makes them durable.
// Programs that merge year files outside the diary use the journal folder of the drives folder
// (MakePosixJournalFiles(JournalFolder(StateFolder(), IdentifyDrivesFolder(drives))), see
// storage/journal_place.h), where the diary's own rescue file lies.
IoResult RescueUnplacedLines(JournalFiles& files, std::string_view year_file, int year,
                             std::span<const UnplacedLine> lines);

}  // namespace storage
