// SPDX-License-Identifier: MIT
#include "storage/journal_adoption.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "storage/folder_lock.h"

namespace storage {
namespace {

// The record of `year_file` in `drives`, when it can be read: never through a symlink, only
// from a regular file.
std::optional<LineRecord> RecordOf(FileSystem& files, const std::filesystem::path& drives,
                                   const std::string& year_file, std::uint32_t record) {
  // The decoder lets through only relative names such as drive_c/diarix/1990, so joining one to
  // `drives` cannot replace it, as an absolute path would.
  const std::filesystem::path path = drives / year_file;
  std::error_code error;
  if (std::filesystem::is_symlink(path, error)) return std::nullopt;
  std::unique_ptr<RecordFile> file;
  if (files.OpenReadOnly(path, kRecordSize, file) != IoResult::kOk) return std::nullopt;
  LineRecord bytes{};
  const bool read = file->Seek(record) == IoResult::kOk && file->Read(bytes) == IoResult::kOk;
  file->Close();
  if (!read) return std::nullopt;
  return bytes;
}

// An empty record is weak evidence, since year files of different drives folders can all be empty
// at the same place. So a match with an entry's old bytes counts only when this returns true.
bool HoldsLine(const LineRecord& record) {
  const RecordContents contents = SplitRecord(record);
  return !contents.text.empty() || !contents.amount.empty();
}

}  // namespace

AdoptionReport AdoptJournalWithoutDrives(JournalFiles& old_files, JournalFiles& own_files,
                                         const DrivesIdentity& identity, FileSystem& files,
                                         const std::filesystem::path& drives) {
  AdoptionReport report;
  report.journal_path = old_files.PathOf(kJournalName);
  report.rescue_path = old_files.PathOf(kRescueName);
  std::error_code error;
  // symlink_status does not follow a link, so a dangling one still counts as present. Without an
  // old journal the function ends here, before any lock is taken.
  if (!std::filesystem::exists(std::filesystem::symlink_status(report.journal_path, error)))
    return report;
  // Two diaries of different drives folders may start at the same moment.
  const FolderLock lock(report.journal_path.parent_path());
  if (!lock.Held()) return report;

  // Given no drives folder, this journal makes every decoded entry pending instead of setting some
  // aside as foreign.
  Journal old_journal(old_files);
  report.opened = old_journal.Open();
  if (report.opened.read != IoResult::kOk || old_journal.Empty()) return report;

  // A copy: settling changes what is pending.
  const std::vector<JournalEntry> entries = old_journal.Pending();
  // Entries for one record are judged together. With entries empty to A and A to B, a file that
  // holds A matches the first, and both are taken, so B is not lost.
  std::map<std::pair<std::string, std::uint32_t>, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < entries.size(); ++i)
    groups[{entries[i].year_file, entries[i].record}].push_back(i);

  std::vector<bool> taken(entries.size(), false);
  std::vector<bool> rescued(entries.size(), false);
  std::vector<Journal::Rescued> rescue;
  for (const auto& [place, group] : groups) {
    const auto bytes = RecordOf(files, drives, place.first, place.second);
    bool ours = false;
    for (std::size_t i : group) {
      ours = ours || (bytes && (entries[i].new_bytes == *bytes ||
                                (entries[i].old_bytes == *bytes && HoldsLine(*bytes))));
    }
    for (std::size_t i : group) {
      (ours ? taken : rescued)[i] = true;
      // When the record could not be read, the rescue text shows an empty record as what the file
      // holds.
      if (!ours) rescue.push_back({entries[i], bytes.value_or(EmptyRecord())});
    }
  }

  // The entries taken go in front of what the own journal holds: they are older than any of it.
  std::vector<std::uint8_t> own;
  // The own journal is carried over as raw bytes, not decoded, so its entries and any damage in it
  // stay as they were. A missing file leaves `own` empty.
  const IoResult read = own_files.Read(kJournalName, own);
  if (read != IoResult::kOk && read != IoResult::kFileNotFound) {
    report.failure = read;
    return report;
  }
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!taken[i]) continue;
    // Encoding again with `identity` names the drives folder in each entry, so that the own
    // journal's Open makes it pending.
    const auto frame = EncodeJournalEntry(entries[i], identity);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    ++report.taken;
  }
  if (report.taken > 0) {
    bytes.insert(bytes.end(), own.begin(), own.end());
    // The own journal is written before the old one lets go: a stop between the two leaves the
    // entries in both, not in neither.
    if (const IoResult replaced = own_files.Replace(kJournalName, bytes);
        replaced != IoResult::kOk) {
      report.failure = replaced;
      report.taken = 0;
      return report;
    }
    old_journal.Settle(taken, {});
  }
  if (!rescue.empty()) {
    // Settle numbers the entries that are left.
    std::vector<bool> leave;
    // With three entries, 0 and 2 taken and 1 to be rescued, the first Settle leaves only entry 1
    // pending, so `leave` must be {true} and not {false, true, false}.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (!taken[i]) leave.push_back(rescued[i]);
    }
    if (const IoResult settled = old_journal.Settle(leave, rescue); settled != IoResult::kOk)
      report.failure = settled;
    else
      report.rescued = static_cast<int>(rescue.size());
  }
  return report;
}

}  // namespace storage
