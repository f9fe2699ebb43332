// SPDX-License-Identifier: MIT
// What other programs do to the diary folder while the diary runs. A sync tool or git puts a new
// version of a year file in place: when it is the held month's, it is merged into the month held
// and the day redrawn if its lines changed. A sync tool's conflict copy of a year file is merged
// into that file and leaves the folder. Both are said on standard error and, for a moment, on
// the status row. Only the command loop takes changes in: an edit, the date entry, the totals or
// a message in progress finish first.

#include <string>
#include <utility>

#include "basics/translation.h"
#include "diary/diary.h"
#include "diary/month_names.h"
#include "diary/screen_layout.h"
#include "storage/conflict_copies.h"

namespace diary {

using basics::IoResult;

namespace {

// How long ABGLEICH stands on the status row.
constexpr int kMergedShownMs = 1000;

// "day 3", "days 3, 17": the days of a bit set, bit d - 1 for day d.
std::string DayList(std::uint32_t days) {
  std::string list;
  int count = 0;
  for (int day = 1; day <= storage::kDaysInBook; ++day) {
    if ((days & (1U << (day - 1))) == 0) continue;
    list += (count++ == 0 ? "" : ", ") + std::to_string(day);
  }
  // TRANSLATORS: {1} is one day of the month or a list of them ("3, 17").
  return basics::Fill(basics::TrPlural("day {1}", "days {1}", static_cast<unsigned long>(count)),
                      {list});
}

}  // namespace

void Diary::FollowFolder(storage::FolderWatch* watch, std::filesystem::path conflict_backups,
                         storage::JournalFiles* rescue) {
  watch_ = watch;
  conflict_backups_ = std::move(conflict_backups);
  rescue_files_ = rescue;
}

void Diary::StartFollowingFolder() {
  awaiting_command_ = false;
  reported_copies_.clear();
  // Changes before the first read are in what it reads.
  if (watch_ != nullptr) watch_->Take();
  merged_at_start_ = MergeConflictCopies(true).any;
  if (watch_ != nullptr && watch_->Watching())
    con().WakeOnReadable(watch_->Descriptor(), [this] { OnFolderWake(); });
}

void Diary::OnFolderWake() {
  // Read at once, whatever waits: the descriptor must not stay readable.
  watch_->Collect();
  if (awaiting_command_) TakeInFolderChanges();
}

void Diary::TakeInFolderChanges() {
  if (watch_ == nullptr) return;
  const storage::FolderWatch::Changes changes = watch_->Take();
  if (!changes.Any()) return;
  // What the merges below write wakes the watch again; that is taken at the next look, which
  // finds nothing new in it.
  const bool awaiting = std::exchange(awaiting_command_, false);
  const std::string held_file =
      held_.Month().month != 0 ? held_.YearFilePath().filename().string() : std::string();
  // Any change may be a copy's: a new one, or the year file that a copy waits for coming back
  // (a sync tool takes it away for a moment when it puts a new version in place).
  const MergedCopies merged = MergeConflictCopies(false);
  bool came_in = merged.any;
  bool held_file_changed = !held_file.empty() && changes.Touches(held_file);
  if (!held_file.empty() && merged.year_files.count(held_file) > 0) held_file_changed = true;
  if (held_file_changed && TakeInHeldMonth()) came_in = true;
  if (came_in) ShowStatusBriefly(kMergedX, kMerged);
  awaiting_command_ = awaiting;
}

Diary::MergedCopies Diary::MergeConflictCopies(bool at_start) {
  MergedCopies merged;
  if (conflict_backups_.empty() || rescue_files_ == nullptr) return merged;
  using Problem = storage::ConflictCopyOutcome::Problem;
  for (const auto& copy :
       storage::MergeConflictCopies(diary_folder_, conflict_backups_, *rescue_files_)) {
    if (copy.problem == Problem::kNone) {
      merged.any = true;
      merged.year_files.insert(copy.year_file);
      reported_copies_.erase(copy.name);
      const std::string moved = std::to_string(copy.moved);
      Report(copy.moved > 0
                 ? basics::FillCounted("diarix: the conflict copy {2} was merged into {3} ({1} "
                                       "line taken in, {4} of them to a free line); its bytes "
                                       "are kept in {5}",
                                       "diarix: the conflict copy {2} was merged into {3} ({1} "
                                       "lines taken in, {4} of them to a free line); its bytes "
                                       "are kept in {5}",
                                       copy.taken_in,
                                       {copy.name, copy.year_file, moved, copy.backup.string()})
                 : basics::FillCounted("diarix: the conflict copy {2} was merged into {3} ({1} "
                                       "line taken in); its bytes are kept in {4}",
                                       "diarix: the conflict copy {2} was merged into {3} ({1} "
                                       "lines taken in); its bytes are kept in {4}",
                                       copy.taken_in,
                                       {copy.name, copy.year_file, copy.backup.string()}));
      if (copy.rescued > 0)
        Report(basics::FillCounted(
            "diarix: {1} line of {2} found no empty line on their day; kept in {3}",
            "diarix: {1} lines of {2} found no empty line on their day; kept in {3}", copy.rescued,
            {copy.name, rescue_files_->PathOf(storage::kRescueName).string()}));
      continue;
    }
    // While the diary runs, a copy's year file is missing for a moment when a sync tool puts a
    // new version in place: the copy is merged at the next change.
    if (copy.problem == Problem::kNoYearFile && !at_start) continue;
    // A copy left where it is is said once, not at every change of the folder.
    if (!reported_copies_.insert(copy.name).second) continue;
    if (copy.problem == Problem::kFailed) {
      Report(basics::Fill(basics::Tr("diarix: the conflict copy {1} could not be merged into {2} "
                                     "({3}); it stays and is merged when it can be"),
                          {copy.name, copy.year_file, basics::IoResultMeaning(copy.failure)}));
    } else {
      Report(basics::Fill(copy.problem == Problem::kNoYearFile
                              ? basics::Tr("diarix: {1} is named as a conflict copy of {2}, which "
                                           "is missing or not a year file; it is left as it is")
                              : basics::Tr("diarix: {1} is named as a conflict copy of {2} but is "
                                           "no year file of its year; it is left as it is"),
                          {copy.name, copy.year_file}));
    }
  }
  return merged;
}

bool Diary::TakeInHeldMonth() {
  // Nothing held (the last read failed): the next read sees the file as it is.
  if (held_.LoadFailed()) return false;
  const auto day = static_cast<std::size_t>(BookDay() - 1);
  const auto shown = held_.Book().lines[day];
  const storage::HeldMonth::TakenIn taken = held_.TakeInChanges();
  const std::string year_file = held_.YearFilePath().filename().string();
  if (taken.skipped) return false;
  // Gone for now (a sync tool may take the old version away before the new one comes): the
  // book keeps its lines, and the new version or the next save brings the file back.
  if (taken.read == IoResult::kFileNotFound) return false;
  if (taken.read != IoResult::kOk) {
    Report(basics::Fill(basics::Tr("diarix: {1} was changed elsewhere and cannot be read ({2}); "
                                   "the month held keeps its lines"),
                        {year_file, basics::IoResultMeaning(taken.read)}));
    return false;
  }
  // The diary's own write, or nothing new of this month.
  if (!taken.changed && taken.unplaced.empty()) return false;
  if (screen_.lines_drawn && held_.Book().lines[day] != shown) {
    EraseLines(shown);
    DrawDayLines();
    // The marker again over a wide amount drawn across its cell.
    if (screen_.marker_x != 0) DrawMarker(screen_.marker_x, screen_.marker_y);
  }
  if (taken.changed) {
    const std::string month = MonthAndYear(held_.Month().month, held_.Month().year);
    const std::string days = DayList(taken.days);
    Report(taken.moved > 0
               ? basics::FillCounted("diarix: {2} was changed elsewhere; its lines of {3} are "
                                     "taken in ({4}); {1} line changed here and there went to a "
                                     "free line of its day",
                                     "diarix: {2} was changed elsewhere; its lines of {3} are "
                                     "taken in ({4}); {1} lines changed here and there went to a "
                                     "free line of their days",
                                     taken.moved, {year_file, month, days})
               : basics::Fill(basics::Tr("diarix: {1} was changed elsewhere; its lines of {2} are "
                                         "taken in ({3})"),
                              {year_file, month, days}));
  }
  ReportUnplaced(static_cast<int>(taken.unplaced.size()));
  return true;
}

void Diary::ShowStatusBriefly(int x, std::string_view text) {
  auto& c = con();
  EraseInsertLabel(c);
  DrawStatusText(c, x, text);
  Wait(kMergedShownMs);
  EraseStatusText(c, x, text);
  if (editor_.InsertOn()) DrawStatusText(c, kInsertLabelX, kInsertLabel);
}

}  // namespace diary
