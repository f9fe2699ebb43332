// SPDX-License-Identifier: MIT
#include "calendar/day_text.h"

#include <chrono>

namespace calendar {
namespace {

// The value of `text` when it is nothing but decimal digits (no sign, no blank).
std::optional<int> Digits(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Cannot overflow an int: the callers pass two or four characters, so 9999 is the largest
    // value.
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<CalendarDay> ParseDayText(std::string_view text) {
  std::optional<int> year, month, day;
  // The length is tested first, so the fixed positions exist; 1.2.1990 without leading zeros fits
  // neither form.
  if (text.size() == 10 && text[2] == '.' && text[5] == '.') {
    day = Digits(text.substr(0, 2));
    month = Digits(text.substr(3, 2));
    year = Digits(text.substr(6, 4));
  } else if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    year = Digits(text.substr(0, 4));
    month = Digits(text.substr(5, 2));
    day = Digits(text.substr(8, 2));
  }
  // A field is still empty when neither form matched or it held a non-digit.
  if (!year || !month || !day) return std::nullopt;
  if (*year < kFirstEntryYear || *year > kLastEntryYear) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{*year},
                                         std::chrono::month{static_cast<unsigned>(*month)},
                                         std::chrono::day{static_cast<unsigned>(*day)}};
  // Two digits still allow month 13 or 31.02.1990; ok() rejects both and takes 29 February only in
  // leap years.
  if (!date.ok()) return std::nullopt;
  return CalendarDay{*year, *month, *day};
}

}  // namespace calendar
