// SPDX-License-Identifier: MIT
#pragma once
// The month the diary holds: its lines, the records its year file held for them as far as the
// diary knows, and the year file and journal they come from and go to. It is read when the diary
// enters a month and written back when the diary leaves it and at exit; every line taken goes
// into the journal first. A typed line stays here from the line editor to the disk. The diary
// around it only shows what happened: the status texts, the beeps and the messages.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "basics/io_result.h"
#include "basics/pascal_string.h"
#include "storage/file_system.h"
#include "storage/journal.h"
#include "storage/journal_replay.h"
#include "storage/line_merge.h"
#include "storage/month_book.h"
#include "storage/year_file.h"

namespace storage {

// A month and the year file it is kept in: the file of `file_year`, named `file_name` in the
// diary folder (the year right-aligned in four characters).
struct MonthOfFile {
  std::uint16_t month = 0;  // 0: no month yet
  std::uint16_t year = 0;
  std::uint16_t file_year = 0;
  basics::PascalString<4> file_name;
};

// The month (1..12) that record `record` of the year file of `file_year` lies in; 0 when the
// calendar cannot count the year. The records after 31 December belong to January.
int MonthOfRecord(int file_year, std::uint32_t record);

class HeldMonth {
 public:
  // `diary_folder` holds the year files and lies two folders down in the drives folder
  // (drive_c/diarix), which the journal names its year files relative to. `files` and
  // `journal` (null: lines are kept in memory only until the save) must outlive the month.
  HeldMonth(FileSystem& files, std::filesystem::path diary_folder, Journal* journal);

  // No month held: every line empty, and nothing is written back until a month is read.
  void Forget();

  // Reads `month` from its year file into the lines, which are emptied first, and shows the
  // journal's lines of the month over what the file holds. The file is opened read only, so a
  // read-only file, folder or mount shows its entries; a year file that does not exist yet is an
  // empty month, which the first save with a line in it makes. The result is the failed read's
  // (LoadFailed() is then set: nothing is written back until a read succeeds; the lines read
  // before it stay) or the failed close's (the month is read whole), else IoResult::kOk.
  IoResult Load(const MonthOfFile& month);

  enum class Taken {
    kUnchanged,      // the line is as it was: nothing to keep
    kJournaled,      // on the disk, in the journal
    kNoJournal,      // in memory only until the save: there is no journal
    kJournalFailed,  // in memory only until the save: the journal could not take it
  };
  // Line `line` of `day`, which was `before`, has been edited: a changed line goes into the
  // journal before this returns.
  Taken TakeLine(int day, int line, const DiaryLine& before);

  struct SaveResult {
    bool skipped = false;  // the last read failed: nothing is written over the file
    // Making a missing file, opening, reading the month as the file holds it now, writing the
    // lines that found no place to the rescue file, allocating, writing and syncing: anything
    // else than IoResult::kOk means the month is not on the disk.
    IoResult written = basics::IoResult::kOk;
    IoResult closed = basics::IoResult::kOk;  // after the records were synced: they are there
    int rescued = 0;  // journal lines of the month moved to the rescue file: changed elsewhere
    // Lines of other months of this year file that the journal still held, written back now.
    std::vector<ReplayOutcome> replayed;
    // What the file held that the month did not, changed elsewhere since it was read: lines
    // now in the book (records), of them lines that met another line of the book and went to a
    // free line of their day, and lines that found none and went to the rescue file.
    int taken_in = 0;
    int moved = 0;
    int unplaced = 0;
    int restarts = 0;  // times the file was replaced while it was saved, and the save began anew
  };
  // Writes the month back into its year file without overwriting what changed there since it
  // was read: the month as the file holds it now is merged three-way (line_merge.h) with the
  // book, from the records as read or last written; only the records whose bytes differ from
  // the file now are written, into their allocated space, and synced. Lines of the file that
  // find no free line of their day go to the rescue file first. A file replaced under its name
  // meanwhile (another device or inode, as a sync tool's rename leaves) is saved again from the
  // start, up to five times (then IoResult::kWriteFailed: nothing of the month counts as
  // written). Afterwards the book holds the merged month, and the month's entries leave the
  // journal; what the journal holds for other months of the same file is written back. A month
  // without a line makes no missing file.
  SaveResult Save();

  // What TakeInChanges found.
  struct TakenIn {
    // Opening and reading the file; anything else than IoResult::kOk leaves the book as it is.
    // IoResult::kFileNotFound: the year file is gone (the book keeps its lines).
    IoResult read = basics::IoResult::kOk;
    bool skipped = false;    // no month read successfully: there is nothing to merge into
    bool changed = false;    // lines of the book changed
    std::uint32_t days = 0;  // bit d - 1 set: a line of day d changed
    int moved = 0;           // lines of the file that went to a free line of their day
    std::vector<UnplacedLine> unplaced;       // lines that found none: in the rescue file
    IoResult rescue = basics::IoResult::kOk;  // writing those; on failure they are merged again
  };
  // While the month is held, its year file changed on the disk (another machine's lines came
  // through a sync tool): the month as the file holds it now is merged three-way into the book
  // and becomes the records as read. Book lines that now differ from the file because of the
  // merge go into the journal, as taken lines do, so that none lives in memory only.
  TakenIn TakeInChanges();
  struct ReplayResult {
    Journal::OpenReport opened;
    std::vector<ReplayOutcome> outcomes;
  };
  // Start-up, before any month is read: writes back what earlier runs left in the journal,
  // making missing year files.
  ReplayResult ReplayJournal();

  // A month of some year file with lines only in the journal.
  struct PendingMonth {
    std::string year_file;  // as the journal names it
    int month = 0;
    int lines = 0;  // records
  };
  // Months with lines in the journal, in the journal's order; the month held among them.
  std::vector<PendingMonth> PendingMonths() const;
  // Whether the journal holds a line of the month held.
  bool HeldMonthInJournal() const;

  // --- what is held ---
  const MonthOfFile& Month() const { return month_; }
  MonthRange Range() const { return range_; }
  bool LoadFailed() const { return load_failed_; }
  // A line taken since the last save is in memory only: leaving the month would lose it.
  bool Unjournaled() const { return unjournaled_; }
  bool FileMissing() const { return file_missing_; }
  DiaryLine& Line(int day, int line) { return book_.Line(day, line); }
  const DiaryLine& Line(int day, int line) const { return book_.Line(day, line); }
  const MonthBook& Book() const { return book_; }
  // The record of line `line` (1..14) of `day` in the year file.
  std::uint32_t RecordOf(int day, int line) const;
  std::filesystem::path YearFilePath() const;
  // The year file of the month held, as the journal names it: relative to the drives folder.
  std::string JournalYearFile() const;
  const Journal* journal() const { return journal_; }
  const std::filesystem::path& DrivesFolder() const { return drives_folder_; }

 private:
  // Records of the range that the book holds a line for: the whole month.
  int RecordsHeld() const;
  // The records of the month, in file order, as many as the range holds, as the book's lines
  // form them (an untouched empty line is the separator alone).
  std::vector<LineRecord> BookRecords(bool& any_line) const;
  // The month's records as the file held them when last read or written, in file order.
  std::vector<LineRecord> KnownFileRecords() const;
  // Reads the month's records from `file`.
  IoResult ReadMonth(RecordFile& file, std::vector<LineRecord>& records) const;
  // One try of a save: opens, reads, merges, rescues, writes and syncs. `replaced` is set when
  // the file was replaced under its name meanwhile; then nothing of it counts.
  IoResult SaveOnce(const std::vector<LineRecord>& ours, std::vector<LineRecord>& merged,
                    MergeReport& report, std::vector<UnplacedLine>& rescued, bool& replaced,
                    IoResult& closed);
  // Lines a merge found no place for go to the rescue file, those already there left out.
  IoResult RescueLines(const std::vector<UnplacedLine>& lines, std::vector<UnplacedLine>& rescued);
  // The book's line of the month's `k`-th record takes what `record` holds.
  void PutIntoBook(int k, const LineRecord& record);
  void ShowJournalLines();
  // After the month was written: its entries leave the journal, and the journal's lines of
  // other months of this file are written back.
  void SettleJournal(const std::vector<LineRecord>& written, SaveResult& result);
  IoResult MakeMissingYearFile(const std::filesystem::path& path, int year);
  LineRecord& FileRecord(int day, int line) { return file_records_[day - 1][line - 1]; }

  FileSystem& files_;
  std::filesystem::path diary_folder_;
  std::filesystem::path drives_folder_;
  Journal* journal_;

  MonthBook book_;
  MonthOfFile month_;
  MonthRange range_;
  // The month's records as its year file holds them, as far as the diary knows: as read, then as
  // last written. The journal's entries start from these.
  std::array<std::array<LineRecord, kLinesPerDay>, kDaysInBook> file_records_{};
  bool load_failed_ = true;  // no save while the last read failed (nor before the first)
  bool file_missing_ = false;
  bool unjournaled_ = false;
};

}  // namespace storage
