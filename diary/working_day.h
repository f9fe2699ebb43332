// SPDX-License-Identifier: MIT
#pragma once
// The diary's working day: the day on the screen, whose lines the commands edit, sum, print and
// search from. The diary owns it; the clock gives only the day it starts on.

#include <cstdint>
#include <optional>
#include <string>

namespace diary {

struct WorkingDay {
  std::uint16_t year = 0;
  std::uint16_t month = 0;    // 1..12
  std::uint16_t day = 0;      // 1..31
  std::uint16_t weekday = 0;  // 0 = Sunday
  friend bool operator==(const WorkingDay&, const WorkingDay&) = default;
};

// The day of (day, month, year) with its weekday; none for a date the calendar cannot count.
std::optional<WorkingDay> MakeWorkingDay(int day, int month, int year);

// The day `step` days after `from` (before it for a negative step), with the name of its year
// file (the year right-aligned in four characters). A day the calendar cannot count stays.
struct SteppedDay {
  WorkingDay day;
  std::string year_text;
};
SteppedDay StepDay(const WorkingDay& from, int step);

// The header the screen shows above the day's lines: "Freitag, 15. 6.1990".
std::string HeaderOf(const WorkingDay& day);

// Days in `month` of `year` (28 to 31).
int LastDayOfMonth(int month, int year);

}  // namespace diary
