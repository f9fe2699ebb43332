// SPDX-License-Identifier: MIT
#include "tools/find/found_lines.h"

#include <charconv>
#include <cmath>

#include "basics/number_conversions.h"
#include "calendar/day_numbers.h"
#include "calendar/gregorian.h"

namespace diarix_find {
namespace {

// A decimal number with an optional minus and a point or a comma; nothing else.
std::optional<double> ParseNumber(std::string_view text) {
  std::string number(text);
  for (char& c : number)
    if (c == ',') c = '.';
  // Letters are kept out here because from_chars would also accept "inf" and "nan".
  if (number.empty() || number.find_first_not_of("-.0123456789") != std::string::npos)
    return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                            std::chars_format::fixed);
  // The whole text has to be used up: for "1.2.3" from_chars stops after 1.2, and the text is
  // refused.
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// At most two digits, so the result lies in 0 to 99 and cannot overflow. Whether it is a day or a
// month is checked by ParseDayOfYear.
std::optional<int> SmallNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

// Either end may be left out: "10..20" sets both, "..20" only the maximum, and ".." alone gives a
// range without limits.
std::optional<AmountRange> ParseAmountRange(std::string_view text) {
  const std::size_t dots = text.find("..");
  if (dots == std::string_view::npos) return std::nullopt;
  const std::string_view low = text.substr(0, dots);
  const std::string_view high = text.substr(dots + 2);
  AmountRange range;
  // The assignment stores the number and tests it at once; an end that is present but no number
  // refuses the whole range.
  if (!low.empty() && !(range.min = ParseNumber(low))) return std::nullopt;
  if (!high.empty() && !(range.max = ParseNumber(high))) return std::nullopt;
  if (range.min && range.max && *range.max < *range.min) return std::nullopt;
  return range;
}

std::optional<DayOfYear> ParseDayOfYear(std::string_view text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const auto day = SmallNumber(text.substr(0, dot));
  const auto month = SmallNumber(text.substr(dot + 1));
  if (!day || !month || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
  // 2000 is a leap year: every day some year has is in it.
  const auto first = calendar::DateToDayNumber(1, *month, 2000);
  // After December comes January of 2001: 12 % 12 + 1 = 1. For February the difference is 29, so
  // "29.2" is accepted, while "31.4" is refused.
  const auto next = calendar::DateToDayNumber(1, *month % 12 + 1, *month == 12 ? 2001 : 2000);
  if (!first || !next || *day > static_cast<int>(*next - *first)) return std::nullopt;
  return DayOfYear{*day, *month};
}

bool IsOnDay(const storage::Date& date, DayOfYear wanted) {
  if (date.month != wanted.month) return false;
  // In a year without 29 February, that wish is met by the 28th instead, so such years are not
  // passed over.
  if (wanted.month == 2 && wanted.day == 29 && !calendar::IsLeapYear(date.year))
    return date.day == 28;
  return date.day == wanted.day;
}

// The conditions given must all hold, and both ends of the amount range are included.
bool LineFound(const Wanted& wanted, const storage::Entry& entry) {
  if (wanted.unfindable) return false;
  if (wanted.amount) {
    // An unreadable amount has the value 0 and would otherwise be found by a range such as -1..1.
    if (entry.amount.empty() || !entry.readable) return false;
    if (wanted.amount->min && entry.value < *wanted.amount->min) return false;
    if (wanted.amount->max && entry.value > *wanted.amount->max) return false;
  }
  return !wanted.words || wanted.words->Matches(entry.text);
}

std::string ShownAmount(const storage::Entry& entry) {
  // A line without an amount gives an empty text, which keeps it apart from one showing 0.00.
  if (entry.amount.empty()) return {};
  // As on the day screen: an amount that does not parse as a whole reads as 0 and shows as 0.00.
  std::string shown = basics::FormatFixed(basics::ParseReal(entry.amount).value, 8, 2, 10);
  shown.erase(0, shown.find_first_not_of(' '));
  return shown;
}

}  // namespace diarix_find
