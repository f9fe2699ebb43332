// SPDX-License-Identifier: MIT
// The line journal in the diary: every line taken goes into it before the editor returns, a
// month's entries leave it when the month is written, and what earlier runs could not write is
// written back at start-up. What the user must know goes to the reporter, one line each.

#include <algorithm>
#include <string>
#include <string_view>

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

// The word that agrees with `count` lines: "is" or "are", "it" or "they".
std::string_view Agreeing(int count, std::string_view one, std::string_view more) {
  return count == 1 ? one : more;
}

// The year a journal's year file path ends with ("drive_c/diarix/1990" gives "1990").
std::string YearOf(const std::string& year_file) {
  const std::size_t slash = year_file.rfind('/');
  return slash == std::string::npos ? year_file : year_file.substr(slash + 1);
}

// "1 Zeile", "3 Zeilen": the notice after the title speaks as the program's other messages.
std::string GermanLines(int count) {
  return std::to_string(count) + (count == 1 ? " Zeile" : " Zeilen");
}

std::string MonthName(int month) {
  return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "month " + std::to_string(month);
}

}  // namespace

std::vector<std::string> AdoptionMessages(const storage::AdoptionReport& report) {
  std::vector<std::string> lines;
  const std::string journal = report.journal_path.string();
  if (report.opened.read != basics::IoResult::kOk) {
    lines.push_back("diarix: the journal " + journal + " cannot be read (" +
                    basics::IoResultMeaning(report.opened.read) + "); it is kept as it is");
    return lines;
  }
  if (report.opened.damaged_parts > 0) {
    lines.push_back("diarix: " + std::to_string(report.opened.damaged_bytes) +
                    " damaged bytes of the journal " + journal + " were skipped" +
                    (report.opened.rescue == basics::IoResult::kOk
                         ? "; they are kept in " + report.rescue_path.string()
                         : "; they stay there"));
  }
  if (report.rescued > 0) {
    const int n = report.rescued;
    lines.push_back(
        "diarix: " + Lines(n) + " of the journal " + journal + " did not say which drives folder " +
        std::string(Agreeing(n, "it belongs to and matches", "they belong to and match")) +
        " no line of this one; " + std::string(Agreeing(n, "it was", "they were")) +
        " written into no year file and " + std::string(Agreeing(n, "is", "are")) + " kept in " +
        report.rescue_path.string());
  }
  if (report.failure != basics::IoResult::kOk) {
    lines.push_back("diarix: the journal " + journal + " could not be taken over (" +
                    basics::IoResultMeaning(report.failure) + "); it is kept as it is");
  }
  return lines;
}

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
  CountRescued(rescued, held_.journal()->RescuePath());
  Report("diarix: " + Lines(rescued) + " of " + YearOf(held_.JournalYearFile()) +
         " had been changed elsewhere; the journal's version is kept in " +
         held_.journal()->RescuePath().string());
}

void Diary::ReportUnplaced(int unplaced) {
  if (unplaced <= 0) return;
  const storage::Journal* journal = held_.journal();
  if (journal != nullptr) CountRescued(unplaced, journal->RescuePath());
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
  if (opened.too_large) {
    Report("diarix: the journal " + journal->Path().string() +
           " is larger than any journal the diary writes; its first " +
           std::to_string(storage::kMaxJournalBytes >> 20) + " MB were read" +
           (opened.moved == basics::IoResult::kOk
                ? ", and it is kept whole as " + journal->TooLargePath().string()
                : "; it cannot be moved aside (" +
                      std::string(basics::IoResultMeaning(opened.moved)) +
                      "), so it is kept as it is and takes no more lines"));
  }
  if (opened.foreign > 0) {
    Report("diarix: " + Lines(opened.foreign) + " in the journal " + journal->Path().string() +
           std::string(Agreeing(opened.foreign, " belongs to ", " belong to ")) +
           (opened.foreign_folder.empty() ? std::string("no known drives folder")
                                          : "the drives folder " + opened.foreign_folder) +
           ", not to this one; " + std::string(Agreeing(opened.foreign, "it stays", "they stay")) +
           " in the journal");
  }
  if (opened.damaged_parts > 0) {
    if (opened.rescue == basics::IoResult::kOk && !start_notice_.shown)
      start_notice_.damaged_bytes += opened.damaged_bytes;
    Report("diarix: " + std::to_string(opened.damaged_bytes) +
           " damaged bytes of the journal were skipped" +
           (opened.rescue == basics::IoResult::kOk
                ? "; they are kept in " + journal->RescuePath().string()
                : "; they stay in " + journal->Path().string()));
  }
  ReportReplay(replayed.outcomes);
}

void Diary::ReportReplay(const std::vector<storage::ReplayOutcome>& outcomes) {
  const storage::Journal* journal = held_.journal();
  const std::filesystem::path rescue = journal ? journal->RescuePath() : std::filesystem::path();
  for (const auto& outcome : outcomes) {
    const std::string year = YearOf(outcome.year_file);
    if (!start_notice_.shown) start_notice_.written_back += outcome.written;
    CountRescued(std::max(outcome.rescued, outcome.unread) + outcome.unplaced, rescue);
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
             basics::IoResultMeaning(outcome.failure) + "); " +
             std::string(Agreeing(outcome.kept, "it stays", "they stay")) + " in the journal " +
             held_.journal()->Path().string());
  }
}

void Diary::CountRescued(int lines, const std::filesystem::path& rescue_file) {
  if (lines > 0 && !start_notice_.shown) start_notice_.rescued[rescue_file] += lines;
}

void Diary::ShowStartNotice() {
  StartNotice& notice = start_notice_;
  if (notice.shown) return;
  notice.shown = true;
  if (notice.written_back == 0 && notice.rescued.empty() && notice.damaged_bytes == 0 &&
      !notice.sync_rescued)
    return;
  std::string text;
  const auto add = [&text](const std::string& paragraph) {
    if (!text.empty()) text += "\n\n";
    text += paragraph;
  };
  if (notice.written_back > 0) {
    const int n = notice.written_back;
    add(GermanLines(n) + " eines früheren Laufs " + (n == 1 ? "wurde" : "wurden") +
        " aus dem Journal in die Jahresdateien zurückgeschrieben.");
  }
  for (const auto& [file, lines] : notice.rescued) {
    add(GermanLines(lines) + (lines == 1 ? " passte" : " passten") +
        " nicht in die Jahresdatei und " + (lines == 1 ? "steht" : "stehen") +
        " jetzt in der Rettungsdatei\n" + file.string());
  }
  const storage::Journal* journal = held_.journal();
  const std::string journal_rescue = journal ? journal->RescuePath().string() : std::string();
  if (notice.damaged_bytes > 0) {
    const bool one = notice.damaged_bytes == 1;
    add(std::to_string(notice.damaged_bytes) +
        (one ? " beschädigtes Byte des Journals steht" : " beschädigte Bytes des Journals stehen") +
        " in der Rettungsdatei\n" + journal_rescue);
  }
  if (notice.sync_rescued) {
    add("Der Abgleich mit den anderen Rechnern hat Zeilen in die Rettungsdatei gelegt" +
        (journal_rescue.empty() ? std::string(".") : ":\n" + journal_rescue));
  }
  if (!log_path_.empty()) add("Einzelheiten stehen im Protokoll\n" + log_path_.string());
  const bool rescued = !notice.rescued.empty() || notice.damaged_bytes > 0 || notice.sync_rescued;
  con().ShowNotice(rescued ? "Diarix: Zeilen gerettet" : "Diarix: Zeilen nachgetragen", text);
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
           YearOf(pending.year_file) + std::string(Agreeing(pending.lines, " is", " are")) +
           " not in " + (held_.DrivesFolder() / pending.year_file).string() + " yet; " +
           std::string(Agreeing(pending.lines, "it is", "they are")) + " in the journal " +
           journal_path + " and will be written by the next start that can");
  }
  return all_written;
}

}  // namespace diary
