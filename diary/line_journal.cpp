// SPDX-License-Identifier: MIT
// The line journal in the diary: every line taken goes into it before the editor returns, a
// month's entries leave it when the month is written, and what earlier runs could not write is
// written back at start-up. What the user must know goes to the reporter, one line each.

#include <algorithm>
#include <string>
#include <string_view>

#include "basics/translation.h"
#include "diary/diary.h"
#include "diary/month_names.h"

namespace diary {
namespace {

// Turns what the held month and its journal answer into one-line messages, error flashes and one
// start notice; the reading and writing itself happens behind held_. ReplayJournal reports how
// opening the journal went and hands the outcomes to ReportReplay, which SaveMonth also uses after
// a successful save. Both add to start_notice_, which ShowStartNotice closes for good, so the
// replay must run before it for its counts to appear. TakeLine serves the editing in between, and
// ReportUnwritten tells what is still not in the year files. AdoptionMessages returns its lines
// instead of reporting them, because main needs them before it has a Diary.
constexpr std::string_view kFileFailed = "DATEI !!!";
// A line of another machine's version that found no place in its day: it is in the rescue file.
constexpr std::string_view kLineRescued = "GERETTET !";

// The year a journal's year file path ends with ("drive_c/diarix/1990" gives "1990").
std::string YearOf(const std::string& year_file) {
  // In "drive_c/diarix/1990" the last slash is at index 14, so the year starts at 15. A name
  // without a slash is returned whole.
  const std::size_t slash = year_file.rfind('/');
  return slash == std::string::npos ? year_file : year_file.substr(slash + 1);
}

}  // namespace

// An unreadable journal gives exactly one line. Otherwise damage, rescued lines and a failed
// takeover are tested independently and add one line each, so the result holds zero to three
// lines, in that order; empty means there is nothing to tell.
std::vector<std::string> AdoptionMessages(const storage::AdoptionReport& report) {
  std::vector<std::string> lines;
  const std::string journal = report.journal_path.string();
  if (report.opened.read != basics::IoResult::kOk) {
    lines.push_back(basics::Fill(
        basics::Tr("diarix: the journal {1} cannot be read ({2}); it is kept as it is"),
        {journal, basics::IoResultMeaning(report.opened.read)}));
    return lines;
  }
  if (report.opened.damaged_parts > 0) {
    const std::string bytes = std::to_string(report.opened.damaged_bytes);
    // The rescue file is named only when the copy into it succeeded; otherwise the message must
    // say that the bytes are still in the journal.
    lines.push_back(
        report.opened.rescue == basics::IoResult::kOk
            ? basics::Fill(basics::Tr("diarix: {1} damaged bytes of the journal {2} were skipped; "
                                      "they are kept in {3}"),
                           {bytes, journal, report.rescue_path.string()})
            : basics::Fill(basics::Tr("diarix: {1} damaged bytes of the journal {2} were skipped; "
                                      "they stay there"),
                           {bytes, journal}));
  }
  if (report.rescued > 0) {
    lines.push_back(basics::FillCounted(
        "diarix: {1} line of the journal {2} did not say which drives folder it belongs to and "
        "matches no line of this one; it was written into no year file and is kept in {3}",
        "diarix: {1} lines of the journal {2} did not say which drives folder they belong to and "
        "match no line of this one; they were written into no year file and are kept in {3}",
        report.rescued, {journal, report.rescue_path.string()}));
  }
  // A failure adds to the messages above and does not replace them: lines already counted as
  // rescued are still told.
  if (report.failure != basics::IoResult::kOk) {
    lines.push_back(basics::Fill(
        basics::Tr("diarix: the journal {1} could not be taken over ({2}); it is kept as it is"),
        {journal, basics::IoResultMeaning(report.failure)}));
  }
  return lines;
}

// Hands the line and its former content to the held month, which does the journaling, and turns
// the answer into an error flash at most. Nothing is returned, so the caller cannot tell from here
// that the journal failed.
void Diary::TakeLine(int line_number, const storage::DiaryLine& before) {
  switch (held_.TakeLine(BookDay(), line_number, before)) {
    case storage::HeldMonth::Taken::kJournaled:
      // Success arms the flash again: with the answers failed, failed, journaled, failed, the
      // first and the last failure flash and the second stays silent.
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
    // These two answers say nothing about whether the journal can be written, so the flash state
    // stays as it is.
    case storage::HeldMonth::Taken::kNoJournal:
      return;
  }
}

void Diary::ReportRescued(int rescued) {
  // SaveMonth calls this after every successful save, mostly with nothing to tell. The count is
  // tested before the journal is used, so a count of 0 needs no journal.
  if (rescued <= 0) return;
  CountRescued(rescued, held_.journal()->RescuePath());
  Report(basics::FillCounted(
      "diarix: {1} line of {2} had been changed elsewhere; the journal's version is "
      "kept in {3}",
      "diarix: {1} lines of {2} had been changed elsewhere; the journal's version is "
      "kept in {3}",
      rescued, {YearOf(held_.JournalYearFile()), held_.journal()->RescuePath().string()}));
}

// Tells of lines a save could not place. ReportReplay gives the same message for replayed lines,
// but only this method flashes as well.
void Diary::ReportUnplaced(int unplaced) {
  if (unplaced <= 0) return;
  const storage::Journal* journal = held_.journal();
  // The start notice counts by rescue file, so without a journal there is no path to count under;
  // the message then uses a general wording instead of the path.
  if (journal != nullptr) CountRescued(unplaced, journal->RescuePath());
  Report(basics::FillCounted(
      "diarix: {1} line of {2} changed elsewhere found no empty line on its day; kept in {3}",
      "diarix: {1} lines of {2} changed elsewhere found no empty line on their days; kept in {3}",
      unplaced,
      {YearOf(held_.JournalYearFile()),
       journal ? journal->RescuePath().string() : std::string(basics::Tr("the rescue file"))}));
  ErrorFlash(kLineRescued);
}

// Lets the held month replay the journal, then reports in a fixed order: how the opening went,
// then what became of the lines. Only an unreadable journal ends the report early; an oversized
// one, foreign lines and damage can all be told in the same run.
void Diary::ReplayJournal() {
  const storage::Journal* journal = held_.journal();
  if (journal == nullptr) return;
  const storage::HeldMonth::ReplayResult replayed = held_.ReplayJournal();
  const storage::Journal::OpenReport& opened = replayed.opened;
  if (opened.read != basics::IoResult::kOk) {
    Report(basics::Fill(
        basics::Tr("diarix: the journal {1} cannot be read ({2}); it is kept as it is"),
        {journal->Path().string(), basics::IoResultMeaning(opened.read)}));
    return;
  }
  if (opened.too_large) {
    // Shifting by 20 bits divides by 1048576, so a limit of 3145728 bytes would be shown as 3 MB;
    // a remainder is dropped.
    const std::string megabytes = std::to_string(storage::kMaxJournalBytes >> 20);
    Report(
        opened.moved == basics::IoResult::kOk
            ? basics::Fill(basics::Tr("diarix: the journal {1} is larger than any journal the "
                                      "diary writes; its first {2} MB were read, and it is "
                                      "kept whole as {3}"),
                           {journal->Path().string(), megabytes, journal->TooLargePath().string()})
            : basics::Fill(
                  basics::Tr("diarix: the journal {1} is larger than any journal the "
                             "diary writes; its first {2} MB were read; it cannot be "
                             "moved aside ({3}), so it is kept as it is and takes no "
                             "more lines"),
                  {journal->Path().string(), megabytes, basics::IoResultMeaning(opened.moved)}));
  }
  if (opened.foreign > 0) {
    // An empty folder name means that the owner of the lines is unknown, so it gets its own
    // wording and not a gap in the text.
    Report(opened.foreign_folder.empty()
               ? basics::FillCounted(
                     "diarix: {1} line in the journal {2} belongs to no known drives folder, "
                     "not to this one; it stays in the journal",
                     "diarix: {1} lines in the journal {2} belong to no known drives folder, "
                     "not to this one; they stay in the journal",
                     opened.foreign, {journal->Path().string()})
               : basics::FillCounted(
                     "diarix: {1} line in the journal {2} belongs to the drives folder {3}, "
                     "not to this one; it stays in the journal",
                     "diarix: {1} lines in the journal {2} belong to the drives folder {3}, "
                     "not to this one; they stay in the journal",
                     opened.foreign, {journal->Path().string(), opened.foreign_folder}));
  }
  if (opened.damaged_parts > 0) {
    // The start notice says that these bytes are in the rescue file, so they count only if they
    // got there. The message below is given either way.
    if (opened.rescue == basics::IoResult::kOk && !start_notice_.shown)
      start_notice_.damaged_bytes += opened.damaged_bytes;
    const std::string bytes = std::to_string(opened.damaged_bytes);
    Report(opened.rescue == basics::IoResult::kOk
               ? basics::Fill(basics::Tr("diarix: {1} damaged bytes of the journal were skipped; "
                                         "they are kept in {2}"),
                              {bytes, journal->RescuePath().string()})
               : basics::Fill(basics::Tr("diarix: {1} damaged bytes of the journal were skipped; "
                                         "they stay in {2}"),
                              {bytes, journal->Path().string()}));
  }
  ReportReplay(replayed.outcomes);
}

// Takes the outcomes of a start-up replay or of one that followed a save. An outcome can give
// several messages, one for each count above 0, and its written and rescued lines also go into the
// start notice while that is still open.
void Diary::ReportReplay(const std::vector<storage::ReplayOutcome>& outcomes) {
  const storage::Journal* journal = held_.journal();
  const std::filesystem::path rescue = journal ? journal->RescuePath() : std::filesystem::path();
  const std::string rescue_path = rescue.string();
  for (const auto& outcome : outcomes) {
    const std::string year = YearOf(outcome.year_file);
    if (!start_notice_.shown) start_notice_.written_back += outcome.written;
    // The rescued count is taken to include the unread lines, so the larger of the two is used and
    // not their sum. With rescued 5, unread 2 and unplaced 1 the notice gains 6, and the messages
    // below tell of 2, 3 and 1 lines.
    CountRescued(std::max(outcome.rescued, outcome.unread) + outcome.unplaced, rescue);
    if (outcome.written > 0)
      Report(basics::FillCounted("diarix: {1} line of {2} written back from the journal",
                                 "diarix: {1} lines of {2} written back from the journal",
                                 outcome.written, {year}));
    if (outcome.unread > 0)
      Report(basics::FillCounted(
          "diarix: {1} line of {2} typed while the month could not be read; the "
          "journal's version is kept in {3}",
          "diarix: {1} lines of {2} typed while the month could not be read; the "
          "journal's version is kept in {3}",
          outcome.unread, {year, rescue_path}));
    // Only the rescued lines beyond the unread ones are told here, since those were told just
    // above.
    if (outcome.rescued > outcome.unread)
      Report(basics::FillCounted(
          "diarix: {1} line of {2} had been changed elsewhere; the journal's version "
          "is kept in {3}",
          "diarix: {1} lines of {2} had been changed elsewhere; the journal's version "
          "is kept in {3}",
          outcome.rescued - outcome.unread, {year, rescue_path}));
    if (outcome.moved > 0)
      Report(basics::FillCounted(
          "diarix: {1} line of {2} changed elsewhere moved to an empty line of its day",
          "diarix: {1} lines of {2} changed elsewhere moved to an empty line of their "
          "days",
          outcome.moved, {year}));
    if (outcome.unplaced > 0)
      Report(basics::FillCounted(
          "diarix: {1} line of {2} changed elsewhere found no empty line on its day; kept in {3}",
          "diarix: {1} lines of {2} changed elsewhere found no empty line on their days; kept in "
          "{3}",
          outcome.unplaced, {year, rescue_path}));
    // Kept lines are still in the journal and not in the rescue file, so they are missing from the
    // notice's counts; ReportUnwritten can tell of them again through the pending months.
    if (outcome.kept > 0)
      Report(basics::FillCounted(
          "diarix: {1} line of {2} could not be written ({3}); it stays in the "
          "journal {4}",
          "diarix: {1} lines of {2} could not be written ({3}); they stay in the "
          "journal {4}",
          outcome.kept,
          {year, basics::IoResultMeaning(outcome.failure), held_.journal()->Path().string()}));
  }
}

// Adds up per rescue file, so several outcomes that share one file become one paragraph of the
// notice. Once the notice is closed, nothing more is added.
void Diary::CountRescued(int lines, const std::filesystem::path& rescue_file) {
  if (lines > 0 && !start_notice_.shown) start_notice_.rescued[rescue_file] += lines;
}

void Diary::ShowStartNotice() {
  StartNotice& notice = start_notice_;
  if (notice.shown) return;
  // Set before the test for an empty notice, so a start with nothing to show closes the notice
  // too, and rescues during later saves do not reopen it.
  notice.shown = true;
  if (notice.written_back == 0 && notice.rescued.empty() && notice.damaged_bytes == 0 &&
      !notice.sync_rescued)
    return;
  std::string text;
  // Puts a blank line between paragraphs but none before the first, whichever paragraph that turns
  // out to be.
  const auto add = [&text](const std::string& paragraph) {
    if (!text.empty()) text += "\n\n";
    text += paragraph;
  };
  if (notice.written_back > 0) {
    add(
        basics::FillCounted("{1} line of an earlier run was written back from the journal into "
                            "the year files.",
                            "{1} lines of an earlier run were written back from the journal into "
                            "the year files.",
                            notice.written_back));
  }
  for (const auto& [file, lines] : notice.rescued) {
    add(basics::FillCounted(
        "{1} line did not fit into the year file and is now in the rescue file\n{2}",
        "{1} lines did not fit into the year file and are now in the rescue file\n{2}", lines,
        {file.string()}));
  }
  const storage::Journal* journal = held_.journal();
  const std::string journal_rescue = journal ? journal->RescuePath().string() : std::string();
  if (notice.damaged_bytes > 0) {
    add(basics::FillCounted("{1} damaged byte of the journal is in the rescue file\n{2}",
                            "{1} damaged bytes of the journal are in the rescue file\n{2}",
                            static_cast<long>(notice.damaged_bytes), {journal_rescue}));
  }
  if (notice.sync_rescued) {
    add(journal_rescue.empty()
            ? std::string(
                  basics::Tr("The sync with the other machines put lines into the rescue file."))
            : basics::Fill(basics::Tr("The sync with the other machines put lines into the "
                                      "rescue file:\n{1}"),
                           {journal_rescue}));
  }
  // The log is only named under at least one other paragraph, because an empty notice has returned
  // by now.
  if (!log_path_.empty())
    add(basics::Fill(basics::Tr("The details are in the log\n{1}"), {log_path_.string()}));
  // Rescued lines decide the title even when others were written back: 4 written back and 1
  // rescued gives "lines rescued".
  const bool rescued = !notice.rescued.empty() || notice.damaged_bytes > 0 || notice.sync_rescued;
  con().ShowNotice(
      rescued ? basics::Tr("Diarix: lines rescued") : basics::Tr("Diarix: lines written back"),
      text);
}

// Tells which lines are not in the year files, first for the month held and then for pending
// months in the journal. True means that the last save was written and no month is pending.
bool Diary::ReportUnwritten(bool last_save_written) {
  const storage::Journal* journal = held_.journal();
  const std::string held = held_.JournalYearFile();
  const storage::MonthOfFile& month = held_.Month();
  const std::string held_month = MonthAndYear(month.month, month.year);
  const std::string journal_path = journal ? journal->Path().string() : std::string();
  const std::string year_file_path = held_.YearFilePath().string();
  // Starting from the last save's result makes a failed save return false even when no line of the
  // month had changed.
  bool all_written = last_save_written;
  if (!last_save_written) {
    // Exactly one of three messages follows: nothing changed, lines lost, or lines waiting in the
    // journal. Lost lines are tested before the last case, so its promise of a later write is made
    // only when the journal could keep them.
    if (!held_.Unjournaled() && !held_.HeldMonthInJournal()) {
      Report(basics::Fill(basics::Tr("diarix: {1} was not written to {2}; no line of it had "
                                     "changed"),
                          {held_month, year_file_path}));
    } else if (held_.Unjournaled()) {
      Report(basics::Fill(basics::Tr("diarix: {1} was not written to {2}, and the journal could "
                                     "not keep all of its lines: those are lost"),
                          {held_month, year_file_path}));
    } else {
      Report(basics::Fill(basics::Tr("diarix: {1} was not written to {2}; its lines are in the "
                                     "journal {3} and will be written by the next start that can"),
                          {held_month, year_file_path, journal_path}));
    }
  }
  if (journal == nullptr) return all_written;
  // Months of earlier failed saves, by year file and month, in the journal's order; the month
  // held was reported above.
  for (const auto& pending : held_.PendingMonths()) {
    // Year file and month must both match, since a year file holds more than one month. After a
    // successful save nothing was reported above, so an entry for the held month is not skipped.
    if (!last_save_written && pending.year_file == held && pending.month == month.month) continue;
    all_written = false;
    Report(basics::FillCounted(
        "diarix: {1} line of {2} {3} is not in {4} yet; it is in the journal {5} and "
        "will be written by the next start that can",
        "diarix: {1} lines of {2} {3} are not in {4} yet; they are in the journal {5} "
        "and will be written by the next start that can",
        pending.lines,
        {MonthName(pending.month), YearOf(pending.year_file),
         (held_.DrivesFolder() / pending.year_file).string(), journal_path}));
  }
  return all_written;
}

}  // namespace diary
