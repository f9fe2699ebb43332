// SPDX-License-Identifier: MIT
// The commands that change the working day: next day (End), previous day (Home), the typed date
// (F1) and the forward search for a day with entries (F5). Each sets the working day, lets the
// system date follow it and redraws the day screen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "basics/number_conversions.h"
#include "calendar/day_numbers.h"
#include "diary/diary.h"
#include "diary/screen_layout.h"

namespace diary {
namespace {

constexpr int kFirstEntryCellX = kPromptX - 8;  // the cell of entry position i lies at 554 + 8 i
constexpr int kPromptLength = 8;
constexpr std::string_view kPrompt = "TTMMJJJJ";

constexpr int kFoundBeepHz = 440;
constexpr int kSearchEndBeepHz = 400;
constexpr int kBeepMs = 100;

// Blank, minus and the digits: the amount characters without the comma and the full stop.
bool IsDateEntryKey(std::uint8_t key) {
  return key == ' ' || key == '-' || (key >= '0' && key <= '9');
}

}  // namespace

bool Diary::MoveToDay(const SteppedDay& target) {
  EraseDayLines();
  // The month held decides, not a date read from the clock: after midnight at a month's end the
  // clock may already name the next month while the month held is still the old one.
  if (!HoldsMonthOf(target.day) && !ChangeMonth(target.day, target.year_text)) {
    DrawDayLines();  // the day shown stays
    return false;
  }
  working_day_ = target.day;
  con().SetSystemDate(working_day_.year, working_day_.month, working_day_.day);
  screen_.header_redraw = true;
  DrawDateHeader(OldHeader::kErase);
  DrawDayLines();
  return true;
}

void Diary::StepToAdjacentDay(int step) {
  // Going forward into a month this is day 1, going back its last day.
  if (!MoveToDay(StepDay(working_day_, step))) return;
  Beep(kFoundBeepHz, kBeepMs);
  screen_.cursor_y = kFirstLineY;
  MoveLineCursor();
}

void Diary::NextDay() {
  StepToAdjacentDay(1);
}
void Diary::PreviousDay() {
  StepToAdjacentDay(-1);
}

bool Diary::DateEntry() {
  auto& c = con();
  EraseInsertLabel(c);
  DrawStatusText(c, kPromptX, kPrompt);

  PascalString<kPromptLength> entry;
  for (int i = 1; i <= kPromptLength; ++i) {
    const char placeholder = kPrompt[static_cast<std::size_t>(i - 1)];
    std::uint8_t key = 0;
    do {
      key = c.ReadKey();
    } while (!IsDateEntryKey(key));
    const char typed = static_cast<char>(key);
    const int x = kFirstEntryCellX + 8 * i;
    EraseStatusText(c, x, std::string_view(&placeholder, 1));
    DrawStatusText(c, x, std::string_view(&typed, 1));
    entry.Append(typed);
  }
  ClearStatusSlot(c);

  EraseDayLines();
  screen_.header_redraw = true;

  // The day and the year are unsigned 16-bit and the month signed, so a field holding a minus sign
  // (a negative value, or 0 when the sign stands alone) never passes the bounds.
  const auto day = static_cast<std::uint16_t>(basics::ParseInteger(entry.Copy(1, 2)).value);
  const auto month = static_cast<std::int16_t>(basics::ParseInteger(entry.Copy(3, 2)).value);
  const auto year = static_cast<std::uint16_t>(basics::ParseInteger(entry.Copy(5, 4)).value);

  bool valid = month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 1980 && year <= 2100;
  std::optional<WorkingDay> typed;
  if (valid) {
    // A day beyond the month's length comes back in the following month.
    typed = MakeWorkingDay(day, month, year);
    valid = typed && typed->month == month;
  }
  if (!valid) return false;  // the day shown still stands

  c.SetSystemDate(typed->year, typed->month, typed->day);
  if (HoldsMonthOf(*typed) || ChangeMonth(*typed, entry.Copy(5, 4))) {
    working_day_ = *typed;
  } else {
    // The held month could not be written: stay on the day shown rather than drop its lines.
    c.SetSystemDate(working_day_.year, working_day_.month, working_day_.day);
  }
  DrawDateHeader(OldHeader::kErase);
  screen_.cursor_y = kFirstLineY;
  MoveLineCursor();
  DrawDayLines();
  return true;
}

void Diary::Search() {
  auto& c = con();
  // The search goes on from the day on the screen, in the month held.
  const int start_day = BookDay();
  const int last = LastDayOfMonth(working_day_.month, working_day_.year);
  for (int d = start_day + 1; d <= last; ++d) {
    bool found = false;
    for (int line = 1; line <= storage::kLinesPerDay && !found; ++line)
      found = held_.Line(d, line).InUse();  // a text of blanks counts
    if (!found) continue;
    Beep(kFoundBeepHz, kBeepMs);
    c.SetSystemDate(working_day_.year, working_day_.month, static_cast<std::uint16_t>(d));
    // The start day's lines are still on the screen: they go before the found day's come.
    EraseDayLines();
    working_day_ = MakeWorkingDay(d, working_day_.month, working_day_.year).value_or(working_day_);
    screen_.header_redraw = true;
    DrawDateHeader(OldHeader::kErase);
    DrawDayLines();
    break;
  }
  Beep(kSearchEndBeepHz, kBeepMs);
}

}  // namespace diary
