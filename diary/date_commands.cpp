// SPDX-License-Identifier: MIT
// The commands that change the working day: next day (End), previous day (Home), the typed date
// (F1) and the forward search for a day with entries (F5). The working day is the system date;
// each command sets it and redraws the day screen, which reads it back.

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

std::uint16_t U16(double whole) {
  return static_cast<std::uint16_t>(static_cast<int>(whole));
}

// Blank, minus and the digits: the amount characters without the comma and the full stop.
bool IsDateEntryKey(std::uint8_t key) {
  return key == ' ' || key == '-' || (key >= '0' && key <= '9');
}

// The date one day after (step 1) or before (step -1) the given one.
calendar::CalendarDate StepDay(const SystemDate& date, int step) {
  const auto number = calendar::DateToDayNumber(date.day, date.month, date.year);
  // Every date the diary holds lies after the calendar reform; should one not, stay on it.
  if (!number) {
    return {static_cast<double>(date.day), static_cast<double>(date.month),
            static_cast<double>(date.year), std::to_string(date.year)};
  }
  return calendar::DayNumberToDate(*number + step);
}

// Leaving the month the book holds, for `month` of `year`, whose year file is named
// `year_file_name`: the held month goes back to its year file and the new month is read from the
// file of its own year. A held month that cannot be written is left when its lines are in the
// journal; when a line of it is in memory only, nothing changes and the result is false: its
// lines stay in memory (and on the screen) for a later save, instead of being dropped.
bool ChangeMonth(Diary& diary, std::uint16_t month, std::uint16_t year,
                 std::string_view year_file_name) {
  diary.LoadMonthRange();  // the records of the month still held
  if (!diary.SaveMonth()) return false;
  auto& date = diary.session.current_date;
  date.month = month;
  date.year = year;
  diary.book.file_year = year;
  diary.book.year_file_name.Assign(year_file_name);
  diary.LoadMonth();
  return true;
}

bool HeldMonthDiffers(const Diary& diary, int month, int year) {
  return month != diary.book.month || year != diary.book.year;
}

// Next day (step 1) and previous day (step -1) share everything but the direction.
void StepToAdjacentDay(Diary& diary, int step) {
  // The step goes from the day on the screen. That is the date read, except after midnight,
  // when the clock has moved on under a day still shown (and at a month's end under a month
  // still held): the next day of 31 January shown is 1 February, whatever the clock says.
  SystemDate from = diary.session.current_date;
  if (diary.screen.drawn_day != 0) {
    from.year = diary.book.year;
    from.month = diary.book.month;
    from.day = static_cast<std::uint16_t>(diary.screen.drawn_day);
  }
  diary.EraseDayLines();
  const auto target = StepDay(from, step);
  auto& date = diary.session.current_date;
  // The month the book holds decides, not the month of a date read later: after midnight at a
  // month's end the date read may already lie in the next month while the book still holds the
  // old one.
  if (HeldMonthDiffers(diary, static_cast<int>(target.month), static_cast<int>(target.year))) {
    if (!ChangeMonth(diary, U16(target.month), U16(target.year), target.year_text)) {
      diary.DrawDayLines();  // the day shown stays
      return;
    }
  } else {
    date.month = U16(target.month);
    date.year = U16(target.year);
  }
  // Going forward into a month this is day 1, going back its last day.
  date.day = U16(target.day);
  diary.con().SetSystemDate(date.year, date.month, date.day);
  diary.screen.header_redraw = true;
  diary.DrawDateHeader(OldHeader::kErase);
  diary.DrawDayLines();
  diary.Beep(kFoundBeepHz, kBeepMs);
  diary.screen.cursor_y = kFirstLineY;
  diary.MoveLineCursor();
}

}  // namespace

void Diary::NextDay() {
  StepToAdjacentDay(*this, 1);
}
void Diary::PreviousDay() {
  StepToAdjacentDay(*this, -1);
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
  session.current_date = c.GetSystemDate();
  const SystemDate shown = session.current_date;
  screen.header_redraw = true;

  // The day and the year are unsigned 16-bit and the month signed, so a field holding a minus sign
  // (a negative value, or 0 when the sign stands alone) never passes the bounds.
  const auto day = static_cast<std::uint16_t>(basics::ParseInteger(entry.Copy(1, 2)).value);
  const auto month = static_cast<std::int16_t>(basics::ParseInteger(entry.Copy(3, 2)).value);
  const auto year = static_cast<std::uint16_t>(basics::ParseInteger(entry.Copy(5, 4)).value);

  bool valid = month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 1980 && year <= 2100;
  if (valid) {
    // A day beyond the month's length comes back in the following month.
    const auto number = calendar::DateToDayNumber(day, month, year);
    valid = number && static_cast<int>(calendar::DayNumberToDate(*number).month) == month;
  }
  if (!valid) return false;  // the date read at the start of this pass still stands

  const auto new_month = static_cast<std::uint16_t>(month);
  session.current_date.year = year;
  c.SetSystemDate(year, new_month, day);
  if (HeldMonthDiffers(*this, new_month, year) &&
      !ChangeMonth(*this, new_month, year, entry.Copy(5, 4))) {
    // The held month could not be written: stay on the day shown rather than drop its lines.
    session.current_date = shown;
    c.SetSystemDate(shown.year, shown.month, shown.day);
  }
  DrawDateHeader(OldHeader::kErase);
  screen.cursor_y = kFirstLineY;
  MoveLineCursor();
  DrawDayLines();
  return true;
}

void Diary::Search() {
  auto& c = con();
  session.current_date = c.GetSystemDate();
  // The search goes on from the day on the screen, in the month the book holds: after midnight
  // the date read names the next day (at a month's end one of another month), which the user has
  // not seen yet and which may hold the very entry looked for.
  const int start_day = DayShown();
  std::uint16_t year = session.current_date.year;
  std::uint16_t month = session.current_date.month;
  if (screen.drawn_day != 0 && book.month != 0) {
    year = book.year;
    month = book.month;
  }
  const int last = LastDayOfMonth(month, year);
  for (int d = start_day + 1; d <= last; ++d) {
    bool found = false;
    for (int line = 1; line <= storage::kLinesPerDay && !found; ++line)
      found = book.Line(d, line).InUse();  // a text of blanks counts
    if (!found) continue;
    Beep(kFoundBeepHz, kBeepMs);
    c.SetSystemDate(year, month, static_cast<std::uint16_t>(d));
    screen.header_redraw = true;
    DrawDateHeader(OldHeader::kErase);
    // The start day's lines are still on the screen: erase them, then draw the found day's.
    session.current_date.day = static_cast<std::uint16_t>(start_day);
    EraseDayLines();
    session.current_date = c.GetSystemDate();
    DrawDayLines();
    break;
  }
  Beep(kSearchEndBeepHz, kBeepMs);
}

int Diary::LastDayOfMonth(int month, int year) {
  int n = 0;
  int next_month = month;
  while (next_month == month && n < storage::kDaysInBook) {
    ++n;
    const auto number = calendar::DateToDayNumber(n, month, year);
    if (!number) break;
    next_month = static_cast<int>(calendar::DayNumberToDate(*number + 1).month);
  }
  return n;
}

}  // namespace diary
