// SPDX-License-Identifier: MIT
#include "storage/year_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "calendar/day_numbers.h"

namespace storage {
namespace {

// Characters a record holds after its length byte.
constexpr std::size_t kRecordChars = kRecordSize - 1;

// Days from 1 January of `base_year` to (day, month, year); none when the calendar cannot count
// either date.
std::optional<double> DaysSinceNewYear(int day, int month, int year, int base_year) {
  const auto date = calendar::DateToDayNumber(day, month, year);
  const auto base = calendar::DateToDayNumber(1, 1, base_year);
  if (!date || !base) return std::nullopt;
  return *date - *base;
}

// The day's first record, counted from 1 January of `file_year` and negative for an earlier date;
// a number outside 16 bits gives none, as the cast could not hold it.
std::optional<std::int16_t> RecordOfDay(int day, int month, int year, int file_year) {
  const auto days = DaysSinceNewYear(day, month, year, file_year);
  if (!days) return std::nullopt;
  const double record = kLinesPerDay * std::trunc(*days);
  if (record < std::numeric_limits<std::int16_t>::min() ||
      record > std::numeric_limits<std::int16_t>::max())
    return std::nullopt;
  return static_cast<std::int16_t>(record);
}

}  // namespace

int RecordNumber(int day, int month, int year, int line) {
  const auto days = DaysSinceNewYear(day, month, year, year);
  if (!days) return -1;
  return kLinesPerDay * static_cast<int>(*days) + line - 1;
}

long YearFileDays(int year) {
  const auto first = calendar::DateToJulianDay(1, 1, year);
  const auto last = calendar::DateToJulianDay(2, 1, year + 1);
  if (!first || !last) return 0;
  // The + 1 counts both end days: in a common year they lie 366 days apart, which makes 367.
  return static_cast<long>(*last - *first) + 1;
}

int GeneratedRecordCount(int year) {
  return kLinesPerDay * static_cast<int>(YearFileDays(year));
}

MonthRange ComputeMonthRange(int month, int year, int file_year) {
  const int next_month = month == 12 ? 1 : month + 1;
  const int next_year = month == 12 ? year + 1 : year;
  const auto first = RecordOfDay(1, month, year, file_year);
  // The end is the next month's first record, so December ends in January of `year` + 1: in its
  // own common-year file it runs from 14 x 334 = 4676 to 14 x 365 = 5110.
  const auto end = RecordOfDay(1, next_month, next_year, file_year);
  if (!first || !end) return {};
  return {*first, *end};
}

RecordView ViewRecord(std::span<const std::uint8_t, kRecordSize> record) {
  // A stored length beyond the record (70 to 255) gives only the characters it holds.
  const std::size_t length = std::min<std::size_t>(record[0], kRecordChars);
  const std::string_view line(reinterpret_cast<const char*>(record.data() + 1), length);
  const std::size_t separator = line.find(kLineSeparator);
  if (separator == std::string_view::npos) return {{}, line.substr(0, kAmountMax), false};
  // The first separator divides the line, and each side is cut on its own: an overlong Text does
  // not shift the Amount, and a later separator stays in the Amount.
  return {line.substr(0, std::min(separator, kTextMax)),
          line.substr(separator + 1).substr(0, kAmountMax), true};
}

RecordContents SplitRecord(std::span<const std::uint8_t, kRecordSize> record) {
  const RecordView view = ViewRecord(record);
  RecordContents contents;
  contents.text.Assign(view.text);
  contents.amount.Assign(view.amount);
  contents.has_text = view.has_text;
  return contents;
}

LineRecord FormRecord(std::string_view text, std::string_view amount) {
  // Cut first, as the Text's room depends on it: 7 characters leave 69 - 1 - 7 = 61, while 6 or
  // fewer leave the full 62.
  amount = amount.substr(0, kAmountMax);
  // The Amount is kept whole: an amount must never change its value on disk.
  text = text.substr(0, std::min(kTextMax, kRecordChars - 1 - amount.size()));
  LineRecord record{};
  std::size_t at = 1;
  for (char c : text) record[at++] = static_cast<std::uint8_t>(c);
  record[at++] = static_cast<std::uint8_t>(kLineSeparator);
  for (char c : amount) record[at++] = static_cast<std::uint8_t>(c);
  // `at` is one past the last character, and the length byte does not count itself: "ab" and
  // "1.50" end with `at` 8 and store 7.
  record[0] = static_cast<std::uint8_t>(at - 1);
  return record;
}

// Length 0 holds no separator, so ViewRecord gives has_text false here, but true for FormRecord of
// two empty strings.
LineRecord EmptyRecord() {
  return LineRecord{};
}

}  // namespace storage
