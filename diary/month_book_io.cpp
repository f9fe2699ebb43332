// SPDX-License-Identifier: MIT
// The MonthBook and its year file: the month is read when the diary enters it and written back
// when it leaves it and at exit. The file is open only inside one LoadMonth or SaveMonth.

#include <memory>
#include <string>
#include <vector>

#include "diary/diary.h"
#include "diary/screen_layout.h"
#include "storage/drives.h"
#include "storage/new_year_file.h"
#include "storage/year_file.h"

namespace diary {

using basics::IoResult;

namespace {

constexpr std::string_view kFileFailed = "DATEI !!!";
constexpr std::string_view kLoading = "EINLESEN";
constexpr std::string_view kSaving = "SPEICHERN";

}  // namespace

void Diary::ClearMonthBook() {
  book.Clear();
}

std::filesystem::path Diary::YearFilePath() const {
  return diary_folder_ / std::string(book.year_file_name.view());
}

void Diary::LoadMonthRange() {
  // Like a read, this takes the INSERT label away.
  EraseInsertLabel(con());
  // The range of the month the book holds, not of a date read later: a save after midnight at a
  // month's end still goes where the lines came from. Before any read the book holds no month and
  // there is nothing to work out.
  if (book.month != 0) {
    book.range = storage::ComputeMonthRange(book.month, book.year, book.file_year);
  }
}

void Diary::LoadMonth() {
  auto& c = con();
  // The status texts below overlap the INSERT label; the next command draws it again.
  EraseInsertLabel(c);

  if (!book.first_load) ClearMonthBook();
  std::unique_ptr<storage::RecordFile> file;
  // Read only: a read-only file, folder or mount shows its entries. A failed open or seek shows
  // as the failed read of the first record; a file that does not exist yet is an empty month,
  // which the first save with a line in it makes.
  IoResult status = files_.OpenReadOnly(YearFilePath(), storage::kRecordSize, file);
  book.file_missing = status == basics::IoResult::kFileNotFound;
  if (book.file_missing) status = basics::IoResult::kOk;
  book.unjournaled = false;
  book.month = session.current_date.month;
  book.year = session.current_date.year;
  book.range = storage::ComputeMonthRange(book.month, book.year, book.file_year);
  if (file && status == basics::IoResult::kOk)
    status = file->Seek(static_cast<std::uint32_t>(book.range.first));

  DrawStatusText(c, kLoadingX, kLoading);
  const int count = book.range.end - book.range.first;
  for (int k = 0; k < count; ++k) {
    const int day = 1 + k / storage::kLinesPerDay;
    if (day > storage::kDaysInBook) break;
    // A missing file reads as the generator's empty records, which its first save writes.
    storage::LineRecord record = storage::EmptyRecord();
    const IoResult read = status != basics::IoResult::kOk ? status
                          : file                          ? file->Read(record)
                                                          : basics::IoResult::kOk;
    book.load_failed = read != basics::IoResult::kOk;
    if (book.load_failed) {
      EraseStatusText(c, kLoadingX, kLoading);
      ErrorFlash(kFileFailed);
      if (file) file->Close();
      return;
    }
    book.file_records[day - 1][k % storage::kLinesPerDay] = record;
    const auto contents = storage::SplitRecord(record);
    auto& line = book.Line(day, 1 + k % storage::kLinesPerDay);
    if (contents.has_text) line.text = contents.text;
    line.amount = contents.amount;
  }
  ShowJournalLines();

  const IoResult closed = file ? file->Close() : status;
  EraseStatusText(c, kLoadingX, kLoading);
  if (closed != basics::IoResult::kOk) {
    ErrorFlash(kFileFailed);
  } else {
    Beep(440, 100);
  }
}

basics::IoResult Diary::MakeMissingYearFile(const std::filesystem::path& path, int year) {
  if (const IoResult made = storage::EnsureDiaryFolder(drives_folder_); made != IoResult::kOk)
    return made;
  const IoResult result =
      storage::WriteNewYearFile(files_, path, year, storage::ExistingYearFile::kKeep);
  // Made meanwhile by zefra: the month goes into that file, as into any existing one.
  return result == basics::IoResult::kFileExists ? basics::IoResult::kOk : result;
}

bool Diary::SaveMonth() {
  // Nothing read successfully since the last failure: what the book holds must not overwrite
  // the file, and there is nothing in it to keep.
  if (book.load_failed) return true;
  auto& c = con();
  EraseInsertLabel(c);

  // The records of the month, in file order, exactly as many as the range holds.
  std::vector<storage::LineRecord> records;
  bool any_line = false;
  for (int day = 1; day <= storage::kDaysInBook; ++day) {
    for (int line = 1; line <= storage::kLinesPerDay; ++line) {
      const int record_number = book.range.first + storage::kLinesPerDay * (day - 1) + (line - 1);
      if (record_number >= book.range.end) continue;
      const auto& diary_line = book.Line(day, line);
      any_line = any_line || diary_line.InUse();
      records.push_back(storage::FormRecord(diary_line.text, diary_line.amount));
    }
  }

  std::unique_ptr<storage::RecordFile> file;
  IoResult status = basics::IoResult::kOk;
  // A month without a line makes no file: there is nothing to keep.
  const bool write = !book.file_missing || any_line;
  if (write && book.file_missing) status = MakeMissingYearFile(YearFilePath(), book.file_year);
  // A failed open, allocation or seek shows at the first write.
  if (write && status == basics::IoResult::kOk)
    status = files_.OpenExisting(YearFilePath(), storage::kRecordSize, file);
  // The month's space first: a full disk then fails before any record changes.
  if (write && status == basics::IoResult::kOk)
    status = file->Allocate(static_cast<std::uint32_t>(book.range.first),
                            static_cast<std::uint32_t>(records.size()));
  if (write && status == basics::IoResult::kOk)
    status = file->Seek(static_cast<std::uint32_t>(book.range.first));
  DrawStatusText(c, kSavingX, kSaving);

  const auto give_up = [&] {
    EraseStatusText(c, kSavingX, kSaving);
    ErrorFlash(kFileFailed);
    if (file) file->Close();
    last_save_written_ = false;
    // Lines that are in the journal are written back later; those that are not keep the
    // diary on this month.
    return !book.unjournaled;
  };

  if (write) {
    for (const auto& record : records) {
      const IoResult written = status != basics::IoResult::kOk ? status : file->Write(record);
      if (written != basics::IoResult::kOk) return give_up();
    }
    // The beep below tells the user the month is safe: it must be on the disk by then.
    if (status != basics::IoResult::kOk || file->Sync() != basics::IoResult::kOk) return give_up();
  }

  EraseStatusText(c, kSavingX, kSaving);
  last_save_written_ = true;
  if (write) {
    for (std::size_t k = 0; k < records.size(); ++k)
      book.file_records[k / storage::kLinesPerDay][k % storage::kLinesPerDay] = records[k];
    book.file_missing = false;
    book.unjournaled = false;
  }
  // A close that fails after the sync is reported, but the records are on the disk.
  if (file && file->Close() != basics::IoResult::kOk) {
    ErrorFlash(kFileFailed);
  } else {
    Beep(440, 100);
  }
  // A month left empty in a file never made needs none of its entries either.
  if (write || book.file_missing) SettleJournalAfterSave(records);
  return true;
}

}  // namespace diary
