// SPDX-License-Identifier: MIT
#include "storage/held_month.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "calendar/day_numbers.h"
#include "storage/drives.h"
#include "storage/new_year_file.h"

namespace storage {

using basics::IoResult;

int MonthOfRecord(int file_year, std::uint32_t record) {
  const auto new_year = calendar::DateToDayNumber(1, 1, file_year);
  if (!new_year) return 0;
  return static_cast<int>(calendar::DayNumberToDate(*new_year + record / kLinesPerDay).month);
}

namespace {

// Where the month's `k`-th record (0-based) stands in the book.
struct LinePlace {
  int day;
  int line;
};
constexpr LinePlace PlaceOfRecord(int k) {
  return {1 + k / kLinesPerDay, 1 + k % kLinesPerDay};
}

// The year a journal's year file path ends with ("drive_c/diarix/1990" gives 1990).
int YearOfJournalFile(const std::string& year_file) {
  const std::size_t slash = year_file.rfind('/');
  return std::atoi(year_file.c_str() + (slash == std::string::npos ? 0 : slash + 1));
}

}  // namespace

HeldMonth::HeldMonth(FileSystem& files, std::filesystem::path diary_folder, Journal* journal)
    : files_(files),
      diary_folder_(std::move(diary_folder)),
      drives_folder_(diary_folder_.parent_path().parent_path()),
      journal_(journal) {}

void HeldMonth::Forget() {
  book_.Clear();
  month_ = {};
  range_ = {};
  file_records_ = {};
  load_failed_ = true;
  file_missing_ = false;
  unjournaled_ = false;
}

std::uint32_t HeldMonth::RecordOf(int day, int line) const {
  return static_cast<std::uint32_t>(range_.first + kLinesPerDay * (day - 1) + (line - 1));
}

int HeldMonth::RecordsHeld() const {
  return std::min(range_.end - range_.first, kDaysInBook * kLinesPerDay);
}

std::filesystem::path HeldMonth::YearFilePath() const {
  return diary_folder_ / std::string(month_.file_name.view());
}

std::string HeldMonth::JournalYearFile() const {
  return (diary_folder_.lexically_relative(drives_folder_) / std::string(month_.file_name.view()))
      .generic_string();
}

IoResult HeldMonth::Load(const MonthOfFile& month) {
  book_.Clear();
  month_ = month;
  range_ = ComputeMonthRange(month.month, month.year, month.file_year);
  unjournaled_ = false;

  std::unique_ptr<RecordFile> file;
  // A failed open or seek counts as the failed read of the first record.
  IoResult status = files_.OpenReadOnly(YearFilePath(), kRecordSize, file);
  file_missing_ = status == IoResult::kFileNotFound;
  if (file_missing_) status = IoResult::kOk;
  if (file && status == IoResult::kOk)
    status = file->Seek(static_cast<std::uint32_t>(range_.first));

  for (int k = 0; k < RecordsHeld(); ++k) {
    const auto [day, line_number] = PlaceOfRecord(k);
    // A missing file reads as the generator's empty records, which its first save writes.
    LineRecord record = EmptyRecord();
    const IoResult read = status != IoResult::kOk ? status
                          : file                  ? file->Read(record)
                                                  : IoResult::kOk;
    load_failed_ = read != IoResult::kOk;
    if (load_failed_) {
      if (file) file->Close();
      return read;
    }
    FileRecord(day, line_number) = record;
    const auto contents = SplitRecord(record);
    auto& line = book_.Line(day, line_number);
    if (contents.has_text) line.text = contents.text;
    line.amount = contents.amount;
  }
  ShowJournalLines();
  return file ? file->Close() : status;
}

void HeldMonth::ShowJournalLines() {
  if (journal_ == nullptr || journal_->Empty()) return;
  const std::string year_file = JournalYearFile();
  for (int k = 0; k < RecordsHeld(); ++k) {
    const auto [day, line_number] = PlaceOfRecord(k);
    const auto journal_line = JournalLineFor(*journal_, year_file, RecordOf(day, line_number),
                                             FileRecord(day, line_number));
    // A record changed elsewhere keeps what the file holds; the next start rescues the entry.
    if (!journal_line.known) continue;
    const auto contents = SplitRecord(journal_line.last);
    auto& line = book_.Line(day, line_number);
    if (contents.has_text) line.text = contents.text;
    line.amount = contents.amount;
  }
}

HeldMonth::Taken HeldMonth::TakeLine(int day, int line_number, const DiaryLine& before) {
  const DiaryLine& line = book_.Line(day, line_number);
  if (line == before) return Taken::kUnchanged;
  if (journal_ == nullptr) {
    unjournaled_ = true;
    return Taken::kNoJournal;
  }
  JournalEntry entry;
  entry.year_file = JournalYearFile();
  entry.record = RecordOf(day, line_number);
  entry.new_bytes = FormRecord(line.text, line.amount);
  // A month that could not be read is never written back, and what its file holds is not
  // known: such a line can only be rescued, never written over a record the diary never saw.
  entry.old_bytes = load_failed_ ? entry.new_bytes : FileRecord(day, line_number);
  if (journal_->Append(entry) == IoResult::kOk) return Taken::kJournaled;
  // The line is taken all the same; only its safety until the save is gone.
  unjournaled_ = true;
  return Taken::kJournalFailed;
}

std::vector<LineRecord> HeldMonth::BookRecords(bool& any_line) const {
  std::vector<LineRecord> records;
  any_line = false;
  for (int k = 0; k < RecordsHeld(); ++k) {
    const auto [day, line] = PlaceOfRecord(k);
    const auto& diary_line = book_.Line(day, line);
    any_line = any_line || diary_line.InUse();
    records.push_back(FormRecord(diary_line.text, diary_line.amount));
  }
  return records;
}

std::vector<LineRecord> HeldMonth::KnownFileRecords() const {
  std::vector<LineRecord> records;
  for (int k = 0; k < RecordsHeld(); ++k) {
    const auto [day, line] = PlaceOfRecord(k);
    records.push_back(file_records_[day - 1][line - 1]);
  }
  return records;
}

IoResult HeldMonth::ReadMonth(RecordFile& file, std::vector<LineRecord>& records) const {
  records.assign(static_cast<std::size_t>(RecordsHeld()), EmptyRecord());
  if (const IoResult sought = file.Seek(static_cast<std::uint32_t>(range_.first));
      sought != IoResult::kOk)
    return sought;
  // One read for the whole month where the file layer can.
  std::vector<std::uint8_t> bytes(records.size() * kRecordSize);
  std::size_t done = 0;
  const IoResult read = file.ReadRecords(bytes, kRecordSize, done);
  if (read != IoResult::kOk) return read;
  // A file that ends inside the month.
  if (done != bytes.size()) return IoResult::kReadFailed;
  for (std::size_t k = 0; k < records.size(); ++k)
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(k * kRecordSize), kRecordSize,
                records[k].begin());
  return IoResult::kOk;
}

void HeldMonth::PutIntoBook(int k, const LineRecord& record) {
  const auto [day, line_number] = PlaceOfRecord(k);
  const RecordView read = ViewRecord(record);
  auto& line = book_.Line(day, line_number);
  line.text.Assign(read.text);
  line.amount.Assign(read.amount);
}

IoResult HeldMonth::RescueLines(const std::vector<UnplacedLine>& lines,
                                std::vector<UnplacedLine>& rescued) {
  std::vector<UnplacedLine> fresh;
  for (const UnplacedLine& line : lines) {
    const bool known = std::any_of(rescued.begin(), rescued.end(), [&](const UnplacedLine& r) {
      return r.record == line.record && r.bytes == line.bytes;
    });
    if (!known) fresh.push_back(line);
  }
  if (fresh.empty()) return IoResult::kOk;
  // Without a journal there is no rescue file: the line would be lost under ours.
  if (journal_ == nullptr) return IoResult::kWriteFailed;
  const IoResult result = journal_->Rescue(JournalYearFile(), month_.file_year, fresh);
  if (result == IoResult::kOk) rescued.insert(rescued.end(), fresh.begin(), fresh.end());
  return result;
}

IoResult HeldMonth::MakeMissingYearFile(const std::filesystem::path& path, int year) {
  if (const IoResult made = EnsureDiaryFolder(drives_folder_); made != IoResult::kOk) return made;
  const IoResult result = WriteNewYearFile(files_, path, year, ExistingYearFile::kKeep);
  // Made meanwhile by zefra: the month goes into that file, as into any existing one.
  return result == IoResult::kFileExists ? IoResult::kOk : result;
}

namespace {

// Times a save begins anew when the file is replaced under it, before it gives up: a sync tool
// renames one version in, not a stream of them.
constexpr int kSaveAttempts = 5;

// Whether `path` still names the file opened as `opened`.
IoResult StillNamed(FileSystem& files, const std::filesystem::path& path,
                    const FileIdentity& opened, bool& same) {
  FileIdentity now;
  const IoResult result = files.IdentityOf(path, now);
  same = result == IoResult::kOk && now == opened;
  return result;
}

}  // namespace

IoResult HeldMonth::SaveOnce(const std::vector<LineRecord>& ours, std::vector<LineRecord>& merged,
                             MergeReport& report, std::vector<UnplacedLine>& rescued,
                             bool& replaced, IoResult& closed) {
  replaced = false;
  const std::filesystem::path path = YearFilePath();
  std::unique_ptr<RecordFile> file;
  IoResult status = files_.OpenExisting(path, kRecordSize, file);
  if (status != IoResult::kOk) return status;
  const auto fail = [&](IoResult result) {
    file->Close();
    return result;
  };
  FileIdentity opened;
  if (status = file->Identity(opened); status != IoResult::kOk) return fail(status);
  std::vector<LineRecord> now;
  if (status = ReadMonth(*file, now); status != IoResult::kOk) return fail(status);

  merged = ours;
  report = MergeThreeWay(KnownFileRecords(), merged, now, static_cast<std::uint32_t>(range_.first));
  // The file's line that ours takes the place of must be safe before it is overwritten.
  if (status = RescueLines(report.unplaced, rescued); status != IoResult::kOk) return fail(status);

  bool same = false;
  if (status = StillNamed(files_, path, opened, same); status != IoResult::kOk) return fail(status);
  if (!same) {
    replaced = true;
    return fail(IoResult::kOk);
  }
  std::size_t differing = 0;
  for (std::size_t k = 0; k < merged.size(); ++k) differing += merged[k] != now[k] ? 1 : 0;
  if (differing > 0) {
    // The month's space first: a full disk then fails before any record changes.
    status = file->Allocate(static_cast<std::uint32_t>(range_.first),
                            static_cast<std::uint32_t>(merged.size()));
    // Only what differs is written: a record another machine wrote meanwhile and the merge
    // keeps is never written over with the same bytes of an older read.
    bool positioned = false;
    for (std::size_t k = 0; k < merged.size() && status == IoResult::kOk; ++k) {
      if (merged[k] == now[k]) {
        positioned = false;
        continue;
      }
      if (!positioned)
        status =
            file->Seek(static_cast<std::uint32_t>(range_.first) + static_cast<std::uint32_t>(k));
      if (status == IoResult::kOk) status = file->Write(merged[k]);
      positioned = true;
    }
    // The caller tells the user the month is safe: it must be on the disk by then.
    if (status == IoResult::kOk) status = file->Sync();
    if (status != IoResult::kOk) return fail(status);
    // Renamed over while it was written: what was written went into the file that lost the name.
    if (status = StillNamed(files_, path, opened, same); status != IoResult::kOk)
      return fail(status);
    if (!same) {
      replaced = true;
      return fail(IoResult::kOk);
    }
  }
  // A close that fails after the sync is reported, but the records are on the disk.
  closed = file->Close();
  return IoResult::kOk;
}

HeldMonth::SaveResult HeldMonth::Save() {
  SaveResult result;
  // Nothing read successfully since the last failure: what the lines hold must not overwrite
  // the file, and there is nothing in it to keep.
  if (load_failed_) {
    result.skipped = true;
    return result;
  }
  bool any_line = false;
  const std::vector<LineRecord> ours = BookRecords(any_line);
  // A month without a line makes no file: there is nothing to keep. Its entries need none
  // either.
  if (file_missing_ && !any_line) {
    SettleJournal(ours, result);
    return result;
  }
  if (file_missing_) {
    if (const IoResult made = MakeMissingYearFile(YearFilePath(), month_.file_year);
        made != IoResult::kOk) {
      result.written = made;
      return result;
    }
  }

  std::vector<LineRecord> merged;
  MergeReport report;
  std::vector<UnplacedLine> rescued;
  for (int attempt = 0;; ++attempt) {
    if (attempt == kSaveAttempts) {
      result.written = IoResult::kWriteFailed;
      return result;
    }
    bool replaced = false;
    result.written = SaveOnce(ours, merged, report, rescued, replaced, result.closed);
    if (result.written != IoResult::kOk) return result;
    if (!replaced) break;
    ++result.restarts;
  }

  for (std::uint32_t record : report.changed) {
    const int k = static_cast<int>(record) - range_.first;
    PutIntoBook(k, merged[static_cast<std::size_t>(k)]);
  }
  for (std::size_t k = 0; k < merged.size(); ++k) {
    const auto [day, line] = PlaceOfRecord(static_cast<int>(k));
    FileRecord(day, line) = merged[k];
  }
  result.taken_in = static_cast<int>(report.changed.size());
  result.moved = report.moved;
  result.unplaced = static_cast<int>(rescued.size());
  file_missing_ = false;
  unjournaled_ = false;
  SettleJournal(merged, result);
  return result;
}

HeldMonth::TakenIn HeldMonth::TakeInChanges() {
  TakenIn taken;
  if (load_failed_) {
    taken.skipped = true;
    return taken;
  }
  std::unique_ptr<RecordFile> file;
  taken.read = files_.OpenReadOnly(YearFilePath(), kRecordSize, file);
  // Still not made: nothing came.
  if (taken.read == IoResult::kFileNotFound && file_missing_) taken.read = IoResult::kOk;
  if (!file) return taken;
  std::vector<LineRecord> now;
  taken.read = ReadMonth(*file, now);
  file->Close();
  if (taken.read != IoResult::kOk) return taken;

  bool any_line = false;
  const std::vector<LineRecord> base = KnownFileRecords();
  std::vector<LineRecord> merged = BookRecords(any_line);
  const MergeReport report =
      MergeThreeWay(base, merged, now, static_cast<std::uint32_t>(range_.first));
  std::vector<UnplacedLine> rescued;
  taken.rescue = RescueLines(report.unplaced, rescued);
  taken.unplaced = rescued;
  taken.moved = report.moved;

  for (std::uint32_t record : report.changed) {
    const int k = static_cast<int>(record) - range_.first;
    PutIntoBook(k, merged[static_cast<std::size_t>(k)]);
    taken.days |= 1U << (k / kLinesPerDay);
  }
  taken.changed = !report.changed.empty();
  const std::string year_file = JournalYearFile();
  for (std::size_t k = 0; k < merged.size(); ++k) {
    const auto [day, line] = PlaceOfRecord(static_cast<int>(k));
    // A line that could not be rescued keeps its old record as read, so that the next save
    // meets it as a conflict again and tries once more.
    const bool unrescued =
        taken.rescue != IoResult::kOk &&
        std::any_of(report.unplaced.begin(), report.unplaced.end(),
                    [&](const UnplacedLine& u) { return u.record == RecordOf(day, line); });
    const bool file_changed = now[k] != base[k];
    const bool merge_changed = std::find(report.changed.begin(), report.changed.end(),
                                         RecordOf(day, line)) != report.changed.end();
    if (!unrescued) FileRecord(day, line) = now[k];
    // A line that differs from the file now and is not yet in the journal as such: a line the
    // merge moved, or one typed here where the file changed too.
    if (merged[k] == now[k] || (!file_changed && !merge_changed) || unrescued) continue;
    if (journal_ == nullptr) {
      unjournaled_ = true;
      continue;
    }
    JournalEntry entry{year_file, RecordOf(day, line), now[k], merged[k]};
    if (journal_->Append(entry) != IoResult::kOk) unjournaled_ = true;
  }
  file_missing_ = false;
  return taken;
}

void HeldMonth::SettleJournal(const std::vector<LineRecord>& written, SaveResult& result) {
  if (journal_ == nullptr || journal_->Empty()) return;
  const std::string year_file = JournalYearFile();
  result.rescued =
      SettleWrittenRecords(*journal_, year_file, static_cast<std::uint32_t>(range_.first), written);
  // Lines of other months of this file that an earlier save could not write.
  bool more = false;
  for (const auto& entry : journal_->Pending()) more = more || entry.year_file == year_file;
  if (!more || file_missing_) return;
  result.replayed = storage::ReplayJournal(*journal_, files_, drives_folder_, year_file, {});
}

HeldMonth::ReplayResult HeldMonth::ReplayJournal() {
  ReplayResult result;
  if (journal_ == nullptr) return result;
  result.opened = journal_->Open();
  if (result.opened.read != IoResult::kOk || journal_->Empty()) return result;
  result.outcomes = storage::ReplayJournal(
      *journal_, files_, drives_folder_, {}, [this](const std::filesystem::path& path) {
        // The year file's name is its year.
        return MakeMissingYearFile(path, std::atoi(path.filename().string().c_str()));
      });
  return result;
}

std::vector<HeldMonth::PendingMonth> HeldMonth::PendingMonths() const {
  std::vector<PendingMonth> months;
  if (journal_ == nullptr) return months;
  // Each month's place in `months`, and the records of it the journal names.
  std::map<std::pair<std::string, int>, std::size_t> index;
  std::vector<std::set<std::uint32_t>> records;
  for (const auto& entry : journal_->Pending()) {
    const int month = MonthOfRecord(YearOfJournalFile(entry.year_file), entry.record);
    const auto [at, added] = index.try_emplace({entry.year_file, month}, months.size());
    if (added) {
      months.push_back({entry.year_file, month, 0});
      records.emplace_back();
    }
    records[at->second].insert(entry.record);
    months[at->second].lines = static_cast<int>(records[at->second].size());
  }
  return months;
}

bool HeldMonth::HeldMonthInJournal() const {
  if (journal_ == nullptr) return false;
  const std::string held = JournalYearFile();
  for (const auto& entry : journal_->Pending()) {
    if (entry.year_file == held && entry.record >= static_cast<std::uint32_t>(range_.first) &&
        entry.record < static_cast<std::uint32_t>(range_.end))
      return true;
  }
  return false;
}

}  // namespace storage
