// SPDX-License-Identifier: MIT
#include "diary/working_day.h"

#include "calendar/date_header.h"
#include "calendar/day_numbers.h"
#include "storage/month_book.h"

namespace diary {
namespace {

std::uint16_t U16(double whole) {
  return static_cast<std::uint16_t>(static_cast<int>(whole));
}

// The day of day number `number`, with its year's text.
SteppedDay DayOfNumber(double number) {
  const auto date = calendar::DayNumberToDate(number);
  return {WorkingDay{U16(date.year), U16(date.month), U16(date.day),
                     static_cast<std::uint16_t>(calendar::WeekdayOfDayNumber(number))},
          date.year_text};
}

}  // namespace

std::optional<WorkingDay> MakeWorkingDay(int day, int month, int year) {
  const auto number = calendar::DateToDayNumber(day, month, year);
  if (!number) return std::nullopt;
  return DayOfNumber(*number).day;
}

SteppedDay StepDay(const WorkingDay& from, int step) {
  const auto number = calendar::DateToDayNumber(from.day, from.month, from.year);
  // Every date the diary holds lies after the calendar reform; should one not, stay on it.
  if (!number) return {from, std::to_string(from.year)};
  return DayOfNumber(*number + step);
}

std::string HeaderOf(const WorkingDay& day) {
  return calendar::BuildDateHeader(day.year, day.month, day.day, day.weekday);
}

int LastDayOfMonth(int month, int year) {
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
