// SPDX-License-Identifier: MIT
#pragma once
// Writing back what the journal holds. For every record the journal names, the record its
// YearFile holds now decides: when it is one of the records the journal's entries for it went
// from or to, the last entry's record is written (nothing when it is there already); when it
// is anything else, the file was changed elsewhere meanwhile, and the two lines merge three-way
// (line_merge.h; the first entry's old record is the base): the journal's line is written into
// the record and the file's goes into the first empty line of its day, or into the rescue file
// when the day has none. A line taken in a month that could not be read never saw the file's
// record: the file's is kept and the entries move to the rescue file. A file that cannot be
// read or written keeps its entries in the journal for the next try.

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/file_system.h"
#include "storage/journal.h"

namespace storage {

struct ReplayOutcome {
  std::string year_file;  // as the journal names it
  int written = 0;        // lines written into the file
  int rescued = 0;        // journal lines moved to the rescue file
  int unread = 0;         // of those, lines typed while their month could not be read
  // Lines of the file changed elsewhere, where the journal's line took their record: moved to
  // a free line of their day, or to the rescue file when it had none.
  int moved = 0;
  int unplaced = 0;
  int kept = 0;  // lines left in the journal: the file failed
  IoResult failure = basics::IoResult::kOk;
};

// Makes the empty YearFile at `path` when it is missing (the generator's bytes).
using MakeYearFile = std::function<IoResult(const std::filesystem::path& path)>;

// Writes back the entries of the YearFile `only` (every YearFile when empty) under `drives`
// and settles the journal. One outcome per YearFile the journal named.
std::vector<ReplayOutcome> ReplayJournal(Journal& journal, FileSystem& files,
                                         const std::filesystem::path& drives, std::string_view only,
                                         const MakeYearFile& make);

// After a month was written (records first .. first + written.size() - 1 of `year_file`): the
// entries of those records leave the journal, and those whose last record is not the one
// written go to the rescue file. Returns how many lines were rescued.
int SettleWrittenRecords(Journal& journal, std::string_view year_file, std::uint32_t first,
                         std::span<const LineRecord> written);

// Whether `record` is one of the records the journal's entries for it went from or to, and
// the last record they went to. Callers that hold a month use this to show the journal's lines
// over what the file holds.
struct JournalLine {
  bool known = false;  // the file's record is one the journal went from or to
  bool any = false;    // the journal names this record at all
  LineRecord last{};
};
JournalLine JournalLineFor(const Journal& journal, std::string_view year_file, std::uint32_t record,
                           const LineRecord& file_bytes);

}  // namespace storage
