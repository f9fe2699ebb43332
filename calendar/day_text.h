// SPDX-License-Identifier: MIT
#pragma once
// A day written on a command line, as diarix --date and diarix-find take it.

#include <optional>
#include <string_view>

namespace calendar {

struct CalendarDay {
  int year = 0;
  int month = 0;
  int day = 0;
};

// The years the diary's date entry takes, and so the command lines too.
inline constexpr int kFirstEntryYear = 1980;
inline constexpr int kLastEntryYear = 2100;

// TT.MM.JJJJ (24.12.1990) or JJJJ-MM-TT (1990-12-24), a day that exists in the years the date
// entry takes (1980 to 2100).
std::optional<CalendarDay> ParseDayText(std::string_view text);

}  // namespace calendar
