// SPDX-License-Identifier: MIT
// Reading and writing the month held, as the user sees it: EINLESEN while a month is read,
// SPEICHERN while it is written, a beep when it went well and the error flash when it did not.

#include <string>

#include "diary/diary.h"
#include "diary/screen_layout.h"

namespace diary {

using basics::IoResult;

namespace {

constexpr std::string_view kFileFailed = "DATEI !!!";
constexpr std::string_view kLoading = "EINLESEN";
constexpr std::string_view kSaving = "SPEICHERN";

}  // namespace

void Diary::LoadMonthRange() {
  // Like a read, this takes the INSERT label away.
  EraseInsertLabel(con());
}

void Diary::LoadMonth(const WorkingDay& day, std::string_view file_name) {
  storage::MonthOfFile month{day.month, day.year, day.year, {}};
  month.file_name.Assign(file_name);
  auto& c = con();
  // The status texts below overlap the INSERT label; the next command draws it again.
  EraseInsertLabel(c);
  DrawStatusText(c, kLoadingX, kLoading);
  const IoResult read = held_.Load(month);
  EraseStatusText(c, kLoadingX, kLoading);
  if (read != IoResult::kOk) {
    ErrorFlash(kFileFailed);
  } else {
    Beep(440, 100);
  }
}

bool Diary::SaveMonth() {
  // Nothing read successfully since the last failure: nothing is written, nothing shown.
  if (held_.LoadFailed()) return true;
  auto& c = con();
  EraseInsertLabel(c);
  DrawStatusText(c, kSavingX, kSaving);
  const storage::HeldMonth::SaveResult saved = held_.Save();
  EraseStatusText(c, kSavingX, kSaving);
  if (saved.written != IoResult::kOk) {
    ErrorFlash(kFileFailed);
    last_save_written_ = false;
    // Lines that are in the journal are written back later; those that are not keep the
    // diary on this month.
    return !held_.Unjournaled();
  }
  last_save_written_ = true;
  if (saved.closed != IoResult::kOk) {
    ErrorFlash(kFileFailed);
  } else {
    Beep(440, 100);
  }
  ReportRescued(saved.rescued);
  ReportUnplaced(saved.unplaced);
  ReportReplay(saved.replayed);
  return true;
}

bool Diary::HoldsMonthOf(const WorkingDay& day) const {
  return day.month == held_.Month().month && day.year == held_.Month().year;
}

bool Diary::ChangeMonth(const WorkingDay& day, std::string_view file_name) {
  LoadMonthRange();
  if (!SaveMonth()) return false;
  LoadMonth(day, file_name);
  return true;
}

}  // namespace diary
