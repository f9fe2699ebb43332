// SPDX-License-Identifier: MIT
// The line journal in the diary: every line taken goes into it before the editor returns, a
// month's entries leave it when the month is written, and what earlier runs could not write is
// written back at start-up. What the user must know goes to the reporter, one line each.

#include <string>

#include "diary/diary.h"

namespace diary {
namespace {

constexpr std::string_view kFileFailed = "DATEI !!!";
// A line of another machine's version that found no place in its day: it is in the rescue file.
constexpr std::string_view kLineRescued = "GERETTET !";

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

void Diary::TakeLine(int line_number, const storage::DiaryLine& before) {
  switch (held_.TakeLine(BookDay(), line_number, before)) {
    case storage::HeldMonth::Taken::kJournaled:
      session_.journal_flashed = false;
      return;
    case storage::HeldMonth::Taken::kJournalFailed:
      // The line is taken all the same; only its safety until the save is gone, which is said
      // once, not at every line while the journal stays unwritable.
      if (!session_.journal_flashed) {
        session_.journal_flashed = true;
        ErrorFlash(kFileFailed);
      }
      return;
    case storage::HeldMonth::Taken::kUnchanged:
    case storage::HeldMonth::Taken::kNoJournal:
      return;
  }
}

void Diary::ReportRescued(int rescued) {
  if (rescued <= 0) return;
  Report("diarix: " + Lines(rescued) + " of " + YearOf(held_.JournalYearFile()) +
         " had been changed elsewhere; the journal's version is kept in " +
         held_.journal()->RescuePath().string());
}

void Diary::ReportUnplaced(int unplaced) {
  if (unplaced <= 0) return;
  const storage::Journal* journal = held_.journal();
  Report("diarix: " + Lines(unplaced) + " of " + YearOf(held_.JournalYearFile()) +
         " changed elsewhere found no empty line on " + (unplaced == 1 ? "its day" : "their days") +
         "; kept in " +
         (journal ? journal->RescuePath().string() : std::string("the rescue file")));
  ErrorFlash(kLineRescued);
}

void Diary::ReplayJournal() {
  const storage::Journal* journal = held_.journal();
  if (journal == nullptr) return;
  const storage::HeldMonth::ReplayResult replayed = held_.ReplayJournal();
  const storage::Journal::OpenReport& opened = replayed.opened;
  if (opened.read != basics::IoResult::kOk) {
    Report("diarix: the journal " + journal->Path().string() + " cannot be read (" +
           basics::IoResultMeaning(opened.read) + "); it is kept as it is");
    return;
  }
  if (opened.damaged_parts > 0) {
    Report("diarix: " + std::to_string(opened.damaged_bytes) +
           " damaged bytes of the journal were skipped" +
           (opened.rescue == basics::IoResult::kOk
                ? "; they are kept in " + journal->RescuePath().string()
                : "; they stay in " + journal->Path().string()));
  }
  ReportReplay(replayed.outcomes);
}

void Diary::ReportReplay(const std::vector<storage::ReplayOutcome>& outcomes) {
  for (const auto& outcome : outcomes) {
    const std::string year = YearOf(outcome.year_file);
    if (outcome.written > 0)
      Report("diarix: " + Lines(outcome.written) + " of " + year +
             " written back from the journal");
    if (outcome.unread > 0)
      Report("diarix: " + Lines(outcome.unread) + " of " + year +
             " typed while the month could not be read; the journal's version is kept in " +
             held_.journal()->RescuePath().string());
    if (outcome.rescued > outcome.unread)
      Report("diarix: " + Lines(outcome.rescued - outcome.unread) + " of " + year +
             " had been changed elsewhere; the journal's version is kept in " +
             held_.journal()->RescuePath().string());
    if (outcome.moved > 0)
      Report("diarix: " + Lines(outcome.moved) + " of " + year +
             " changed elsewhere moved to an empty line of " +
             (outcome.moved == 1 ? "its day" : "their days"));
    if (outcome.unplaced > 0)
      Report("diarix: " + Lines(outcome.unplaced) + " of " + year +
             " changed elsewhere found no empty line on " +
             (outcome.unplaced == 1 ? "its day" : "their days") + "; kept in " +
             held_.journal()->RescuePath().string());
    if (outcome.kept > 0)
      Report("diarix: " + Lines(outcome.kept) + " of " + year + " could not be written (" +
             basics::IoResultMeaning(outcome.failure) + "); they stay in the journal " +
             held_.journal()->Path().string());
  }
}

bool Diary::ReportUnwritten(bool last_save_written) {
  const storage::Journal* journal = held_.journal();
  const std::string held = held_.JournalYearFile();
  const storage::MonthOfFile& month = held_.Month();
  const std::string held_month = MonthName(month.month) + " " + std::to_string(month.year);
  const std::string journal_path = journal ? journal->Path().string() : std::string();
  const std::string year_file_path = held_.YearFilePath().string();
  bool all_written = last_save_written;
  if (!last_save_written) {
    if (!held_.Unjournaled() && !held_.HeldMonthInJournal()) {
      Report("diarix: " + held_month + " was not written to " + year_file_path +
             "; no line of it had changed");
    } else if (held_.Unjournaled()) {
      Report("diarix: " + held_month + " was not written to " + year_file_path +
             ", and the journal could not keep all of its lines: those are lost");
    } else {
      Report("diarix: " + held_month + " was not written to " + year_file_path +
             "; its lines are in the journal " + journal_path +
             " and will be written by the next start that can");
    }
  }
  if (journal == nullptr) return all_written;
  // Months of earlier failed saves, by year file and month, in the journal's order; the month
  // held was reported above.
  for (const auto& pending : held_.PendingMonths()) {
    if (!last_save_written && pending.year_file == held && pending.month == month.month) continue;
    all_written = false;
    Report("diarix: " + Lines(pending.lines) + " of " + MonthName(pending.month) + " " +
           YearOf(pending.year_file) + " are not in " +
           (held_.DrivesFolder() / pending.year_file).string() + " yet; they are in the journal " +
           journal_path + " and will be written by the next start that can");
  }
  return all_written;
}

}  // namespace diary
