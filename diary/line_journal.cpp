// SPDX-License-Identifier: MIT
// The line journal in the diary: every line taken goes into it before the editor returns, a
// month's entries leave it when the month is written, and what earlier runs could not write is
// written back at start-up. What the user must know goes to the reporter, one line each.

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "calendar/day_numbers.h"
#include "diary/diary.h"

namespace diary {
namespace {

constexpr std::string_view kFileFailed = "DATEI !!!";

constexpr const char* kMonthNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

std::string Lines(int count) {
  return std::to_string(count) + (count == 1 ? " line" : " lines");
}

// The year a journal's year file path ends with ("drive_c/diarix/1990" gives "1990").
std::string YearOf(const std::string& year_file) {
  const std::size_t slash = year_file.rfind('/');
  return slash == std::string::npos ? year_file : year_file.substr(slash + 1);
}

std::string MonthName(int month) {
  return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "month " + std::to_string(month);
}

}  // namespace

std::string Diary::JournalYearFile() const {
  return (diary_folder_.lexically_relative(drives_folder_) /
          std::string(book.year_file_name.view()))
      .generic_string();
}

void Diary::TakeLine(int day, int line_number, const storage::DiaryLine& before) {
  const storage::DiaryLine& line = book.Line(day, line_number);
  if (line == before) return;  // nothing new to keep
  if (journal_ == nullptr) {
    book.unjournaled = true;
    return;
  }
  storage::JournalEntry entry;
  entry.year_file = JournalYearFile();
  entry.record = static_cast<std::uint32_t>(book.range.first + storage::kLinesPerDay * (day - 1) +
                                            line_number - 1);
  entry.new_bytes = storage::FormRecord(line.text, line.amount);
  // A month that could not be read is never written back, and what its file holds is not
  // known: such a line can only be rescued, never written over a record the diary never saw.
  entry.old_bytes =
      book.load_failed ? entry.new_bytes : book.file_records[day - 1][line_number - 1];
  if (journal_->Append(entry) == basics::IoResult::kOk) {
    session.journal_flashed = false;
    return;
  }
  // The line is taken all the same; only its safety until the save is gone, which is said
  // once, not at every line while the journal stays unwritable.
  book.unjournaled = true;
  if (!session.journal_flashed) {
    session.journal_flashed = true;
    ErrorFlash(kFileFailed);
  }
}

void Diary::ShowJournalLines() {
  if (journal_ == nullptr || journal_->Empty()) return;
  const std::string year_file = JournalYearFile();
  const int count = book.range.end - book.range.first;
  for (int k = 0; k < count && k / storage::kLinesPerDay < storage::kDaysInBook; ++k) {
    const int day = 1 + k / storage::kLinesPerDay;
    const int line_number = 1 + k % storage::kLinesPerDay;
    const auto journal_line = storage::JournalLineFor(
        *journal_, year_file, static_cast<std::uint32_t>(book.range.first + k),
        book.file_records[day - 1][line_number - 1]);
    // A record changed elsewhere keeps what the file holds; the next start rescues the entry.
    if (!journal_line.known) continue;
    const auto contents = storage::SplitRecord(journal_line.last);
    auto& line = book.Line(day, line_number);
    line.text = contents.has_text ? contents.text : line.text;
    line.amount = contents.amount;
  }
}

void Diary::SettleJournalAfterSave(const std::vector<storage::LineRecord>& written) {
  if (journal_ == nullptr || journal_->Empty()) return;
  const std::string year_file = JournalYearFile();
  const int rescued = storage::SettleWrittenRecords(
      *journal_, year_file, static_cast<std::uint32_t>(book.range.first), written);
  if (rescued > 0) {
    Report("diarix: " + Lines(rescued) + " of " + YearOf(year_file) +
           " had been changed elsewhere; the journal's version is kept in " +
           journal_->RescuePath().string());
  }
  // Lines of other months of this file that an earlier save could not write.
  bool more = false;
  for (const auto& entry : journal_->Pending()) more = more || entry.year_file == year_file;
  if (!more || book.file_missing) return;
  ReportReplay(storage::ReplayJournal(*journal_, files_, drives_folder_, year_file, {}));
}

void Diary::ReplayJournal() {
  if (journal_ == nullptr) return;
  const storage::Journal::OpenReport opened = journal_->Open();
  if (opened.read != basics::IoResult::kOk) {
    Report("diarix: the journal " + journal_->Path().string() + " cannot be read (" +
           basics::IoResultMeaning(opened.read) + "); it is kept as it is");
    return;
  }
  if (opened.damaged_parts > 0) {
    Report("diarix: " + std::to_string(opened.damaged_bytes) +
           " damaged bytes of the journal were skipped" +
           (opened.rescue == basics::IoResult::kOk
                ? "; they are kept in " + journal_->RescuePath().string()
                : "; they stay in " + journal_->Path().string()));
  }
  if (journal_->Empty()) return;
  ReportReplay(storage::ReplayJournal(
      *journal_, files_, drives_folder_, {}, [this](const std::filesystem::path& path) {
        // The year file's name is its year.
        return MakeMissingYearFile(path, std::atoi(path.filename().string().c_str()));
      }));
}

void Diary::ReportReplay(const std::vector<storage::ReplayOutcome>& outcomes) {
  for (const auto& outcome : outcomes) {
    const std::string year = YearOf(outcome.year_file);
    if (outcome.written > 0)
      Report("diarix: " + Lines(outcome.written) + " of " + year +
             " written back from the journal");
    if (outcome.rescued > 0)
      Report("diarix: " + Lines(outcome.rescued) + " of " + year +
             " had been changed elsewhere; the journal's version is kept in " +
             journal_->RescuePath().string());
    if (outcome.kept > 0)
      Report("diarix: " + Lines(outcome.kept) + " of " + year + " could not be written (" +
             basics::IoResultMeaning(outcome.failure) + "); they stay in the journal " +
             journal_->Path().string());
  }
}

bool Diary::ReportUnwritten(bool last_save_written) {
  const std::string held = JournalYearFile();
  const std::string held_month = MonthName(book.month) + " " + std::to_string(book.year);
  const std::string journal_path = journal_ ? journal_->Path().string() : std::string();
  bool all_written = last_save_written;
  bool held_in_journal = false;
  if (journal_ != nullptr) {
    const auto held_range_first = static_cast<std::uint32_t>(book.range.first);
    const auto held_range_end = static_cast<std::uint32_t>(book.range.end);
    for (const auto& entry : journal_->Pending()) {
      held_in_journal =
          held_in_journal || (entry.year_file == held && entry.record >= held_range_first &&
                              entry.record < held_range_end);
    }
  }
  if (!last_save_written) {
    if (!book.unjournaled && !held_in_journal) {
      Report("diarix: " + held_month + " was not written to " + YearFilePath().string() +
             "; no line of it had changed");
    } else if (book.unjournaled) {
      Report("diarix: " + held_month + " was not written to " + YearFilePath().string() +
             ", and the journal could not keep all of its lines: those are lost");
    } else {
      Report("diarix: " + held_month + " was not written to " + YearFilePath().string() +
             "; its lines are in the journal " + journal_path +
             " and will be written by the next start that can");
    }
  }
  if (journal_ == nullptr) return all_written;
  // Months of earlier failed saves, by year file and month, in the journal's order.
  std::vector<std::pair<std::string, int>> months;
  std::map<std::pair<std::string, int>, std::set<std::uint32_t>> lines;
  for (const auto& entry : journal_->Pending()) {
    const int year = std::atoi(YearOf(entry.year_file).c_str());
    const auto new_year = calendar::DateToDayNumber(1, 1, year);
    int month = 0;
    if (new_year)
      month = static_cast<int>(
          calendar::DayNumberToDate(*new_year + entry.record / storage::kLinesPerDay).month);
    const auto key = std::make_pair(entry.year_file, month);
    if (!last_save_written && entry.year_file == held && month == book.month) continue;
    if (lines[key].empty()) months.push_back(key);
    lines[key].insert(entry.record);
  }
  for (const auto& key : months) {
    all_written = false;
    Report("diarix: " + Lines(static_cast<int>(lines[key].size())) + " of " +
           MonthName(key.second) + " " + YearOf(key.first) + " are not in " +
           (drives_folder_ / key.first).string() + " yet; they are in the journal " + journal_path +
           " and will be written by the next start that can");
  }
  return all_written;
}

}  // namespace diary
