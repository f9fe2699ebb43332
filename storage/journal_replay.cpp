// SPDX-License-Identifier: MIT
#include "storage/journal_replay.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "storage/line_merge.h"

namespace storage {
namespace {

// The entries of one YearFile, by record, in journal order.
using RecordGroups = std::map<std::uint32_t, std::vector<std::size_t>>;

bool Known(const std::vector<JournalEntry>& entries, const std::vector<std::size_t>& group,
           const LineRecord& bytes) {
  for (std::size_t i : group) {
    if (entries[i].old_bytes == bytes || entries[i].new_bytes == bytes) return true;
  }
  return false;
}

// Taken in a month that could not be read (its old record is its new one), the line never saw
// what the file holds.
bool Blind(const std::vector<JournalEntry>& entries, const std::vector<std::size_t>& group) {
  return TypedUnread(entries[group.front()]);
}

// `record` was changed elsewhere since its first entry was taken: a three-way merge over its day,
// the journal's last records as ours and the file's as theirs, keeps each journal line in its
// record and moves the file's line into the first empty line of the day, or into the rescue
// file when the day has none (before anything is written over it). The base of a record is the
// first entry's old record, or the file's own when it is one the entries went from or to; the
// other journal lines of the day count as filled. Writes what differs from the file and counts
// the journal's lines it wrote. The records of the day up to `record` must be readable; a later
// one that is not ends the day.
IoResult MergeIntoDay(Journal& journal, std::string_view year_file, RecordFile& file,
                      const std::vector<JournalEntry>& entries, const RecordGroups& groups,
                      std::uint32_t record, ReplayOutcome& outcome) {
  const std::uint32_t first = record - record % kLinesPerDay;
  std::vector<LineRecord> theirs;
  for (std::uint32_t r = first; r < first + kLinesPerDay; ++r) {
    LineRecord bytes{};
    IoResult result = file.Seek(r);
    if (result == IoResult::kOk) result = file.Read(bytes);
    if (result != IoResult::kOk) {
      if (r <= record) return result;
      break;
    }
    theirs.push_back(bytes);
  }
  std::vector<LineRecord> bases = theirs;
  std::vector<LineRecord> merged = theirs;
  for (std::size_t k = 0; k < theirs.size(); ++k) {
    const auto group = groups.find(first + static_cast<std::uint32_t>(k));
    if (group == groups.end() || Blind(entries, group->second)) continue;
    merged[k] = entries[group->second.back()].new_bytes;
    if (!Known(entries, group->second, theirs[k]))
      bases[k] = entries[group->second.front()].old_bytes;
  }
  const MergeReport report = MergeThreeWay(bases, merged, theirs, first);
  if (!report.unplaced.empty()) {
    // The year file's name is its year.
    const std::size_t slash = year_file.rfind('/');
    const int year = std::atoi(std::string(year_file.substr(slash + 1)).c_str());
    if (const IoResult rescued = journal.Rescue(year_file, year, report.unplaced);
        rescued != IoResult::kOk)
      return rescued;
  }
  for (std::size_t k = 0; k < merged.size(); ++k) {
    if (merged[k] == theirs[k]) continue;
    const std::uint32_t r = first + static_cast<std::uint32_t>(k);
    IoResult result = file.Seek(r);
    if (result == IoResult::kOk) result = file.Write(merged[k]);
    if (result != IoResult::kOk) return result;
    if (groups.contains(r)) ++outcome.written;
  }
  outcome.moved += report.moved;
  outcome.unplaced += static_cast<int>(report.unplaced.size());
  return IoResult::kOk;
}

// Writes one file's groups; fills `leave` and `rescued`. The outcome's failure is set when the
// file could not be read or written: then none of its entries leaves.
ReplayOutcome ReplayFile(Journal& journal, const std::string& year_file, const RecordGroups& groups,
                         FileSystem& files, const std::filesystem::path& path,
                         const MakeYearFile& make, std::vector<bool>& leave,
                         std::vector<Journal::Rescued>& rescued) {
  const std::vector<JournalEntry>& entries = journal.Pending();
  ReplayOutcome outcome;
  const auto keep_all = [&](IoResult failure) {
    outcome.failure = failure;
    outcome.written = 0;
    outcome.rescued = 0;
    outcome.unread = 0;
    outcome.moved = 0;
    outcome.unplaced = 0;
    outcome.kept = static_cast<int>(groups.size());
    return outcome;
  };
  std::unique_ptr<RecordFile> file;
  IoResult opened = files.OpenExisting(path, kRecordSize, file);
  if (opened == basics::IoResult::kPathNotFound && !files.Exists(path) && make) {
    if (const IoResult made = make(path); made != IoResult::kOk) return keep_all(made);
    opened = files.OpenExisting(path, kRecordSize, file);
  }
  if (opened != basics::IoResult::kOk) return keep_all(opened);

  std::vector<std::size_t> leaving;
  std::vector<Journal::Rescued> rescuing;
  for (const auto& [record, group] : groups) {
    LineRecord bytes{};
    IoResult result = file->Seek(record);
    if (result == IoResult::kOk) result = file->Read(bytes);
    if (result != IoResult::kOk) {
      file->Close();
      return keep_all(result);
    }
    const LineRecord& last = entries[group.back()].new_bytes;
    if (bytes != last) {
      // A line that never saw what the file holds is rescued rather than written over it.
      if (!Known(entries, group, bytes) && !Blind(entries, group)) {
        result = MergeIntoDay(journal, year_file, *file, entries, groups, record, outcome);
        if (result != IoResult::kOk) {
          file->Close();
          return keep_all(result);
        }
        leaving.insert(leaving.end(), group.begin(), group.end());
        continue;
      }
      if (!Known(entries, group, bytes)) {
        for (std::size_t i : group) rescuing.push_back({entries[i], bytes});
        leaving.insert(leaving.end(), group.begin(), group.end());
        ++outcome.rescued;
        if (Blind(entries, group)) ++outcome.unread;
        continue;
      }
      result = file->Seek(record);
      if (result == IoResult::kOk) result = file->Write(last);
      if (result != IoResult::kOk) {
        file->Close();
        return keep_all(result);
      }
      ++outcome.written;
    }
    leaving.insert(leaving.end(), group.begin(), group.end());
  }
  if (outcome.written > 0) {
    if (const IoResult synced = file->Sync(); synced != IoResult::kOk) {
      file->Close();
      return keep_all(synced);
    }
  }
  file->Close();
  for (std::size_t i : leaving) leave[i] = true;
  rescued.insert(rescued.end(), rescuing.begin(), rescuing.end());
  return outcome;
}

}  // namespace

std::vector<ReplayOutcome> ReplayJournal(Journal& journal, FileSystem& files,
                                         const std::filesystem::path& drives, std::string_view only,
                                         const MakeYearFile& make) {
  const std::vector<JournalEntry>& entries = journal.Pending();
  // Files in the order the journal first names them.
  std::vector<std::string> order;
  std::map<std::string, RecordGroups> by_file;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const JournalEntry& entry = entries[i];
    if (!only.empty() && entry.year_file != only) continue;
    if (!by_file.contains(entry.year_file)) order.push_back(entry.year_file);
    by_file[entry.year_file][entry.record].push_back(i);
  }

  std::vector<bool> leave(entries.size(), false);
  std::vector<Journal::Rescued> rescued;
  std::vector<ReplayOutcome> outcomes;
  for (const std::string& name : order) {
    // Only a year file itself is written into, never what a symlink at its name points to.
    std::error_code error;
    if (std::filesystem::is_symlink(drives / name, error)) {
      ReplayOutcome refused;
      refused.year_file = name;
      refused.kept = static_cast<int>(by_file[name].size());
      refused.failure = basics::IoResult::kAccessDenied;
      outcomes.push_back(std::move(refused));
      continue;
    }
    ReplayOutcome outcome =
        ReplayFile(journal, name, by_file[name], files, drives / name, make, leave, rescued);
    outcome.year_file = name;
    outcomes.push_back(std::move(outcome));
  }
  if (journal.Settle(leave, rescued) != basics::IoResult::kOk) {
    // The rescue file could not take them: they stay in the journal, and the lines they
    // stand for count as kept, not rescued.
    for (ReplayOutcome& outcome : outcomes) {
      outcome.kept += outcome.rescued;
      outcome.rescued = 0;
      outcome.unread = 0;
    }
  }
  return outcomes;
}

int SettleWrittenRecords(Journal& journal, std::string_view year_file, std::uint32_t first,
                         std::span<const LineRecord> written) {
  const std::vector<JournalEntry>& entries = journal.Pending();
  std::vector<bool> leave(entries.size(), false);
  // The last entry of each record decides whether its line is what was written.
  std::map<std::uint32_t, std::size_t> last_of_record;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const JournalEntry& entry = entries[i];
    if (entry.year_file != year_file || entry.record < first ||
        entry.record - first >= written.size())
      continue;
    leave[i] = true;
    last_of_record[entry.record] = i;
  }
  std::vector<Journal::Rescued> rescued;
  int lines = 0;
  for (const auto& [record, last] : last_of_record) {
    const LineRecord& bytes = written[record - first];
    if (entries[last].new_bytes == bytes) continue;
    ++lines;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (leave[i] && entries[i].record == record) rescued.push_back({entries[i], bytes});
    }
  }
  // When the rescue file cannot take them, they stay in the journal for the next start.
  if (journal.Settle(leave, rescued) != basics::IoResult::kOk) return 0;
  return lines;
}

JournalLine JournalLineFor(const Journal& journal, std::string_view year_file, std::uint32_t record,
                           const LineRecord& file_bytes) {
  JournalLine line;
  for (const JournalEntry& entry : journal.Pending()) {
    if (entry.record != record || entry.year_file != year_file) continue;
    line.any = true;
    line.last = entry.new_bytes;
    if (entry.old_bytes == file_bytes || entry.new_bytes == file_bytes) line.known = true;
  }
  return line;
}

}  // namespace storage
