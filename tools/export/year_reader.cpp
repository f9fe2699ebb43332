// SPDX-License-Identifier: MIT
#include "tools/export/year_reader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "calendar/day_numbers.h"
#include "console/number_conversions.h"

namespace diarix_export {
namespace {

// DayNumber 0 is Thursday, 23 May 1968.
int WeekdayOf(double day_number) {
  const long n = static_cast<long>(day_number);
  return static_cast<int>(((n + 4) % 7 + 7) % 7);
}

Entry EntryOf(int line, const storage::RecordContents& contents) {
  Entry entry;
  entry.line = line;
  if (contents.has_text) entry.text = contents.text.str();
  entry.amount = contents.amount.str();
  const auto parsed = console::ParseReal(entry.amount);
  entry.readable = parsed.error_position == 0;
  entry.value = entry.readable ? parsed.value : 0.0;
  return entry;
}

}  // namespace

std::optional<int> YearOfFileName(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name.size() != 4 ||
      !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  const int year = std::stoi(name);
  if (year < 1583) return std::nullopt;
  return year;
}

YearContents ReadYear(const std::filesystem::path& path, int year, Date from, Date to) {
  YearContents contents;
  contents.year = year;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    contents.error = "cannot be opened";
    return contents;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  const auto first = calendar::DateToDayNumber(1, 1, year);
  const auto next = calendar::DateToDayNumber(1, 1, year + 1);
  if (!first || !next) {
    contents.error = "is not a year the calendar counts";
    return contents;
  }
  const int days_in_year = static_cast<int>(*next - *first);
  for (int k = 0; k < days_in_year && !contents.damaged_at_record; ++k) {
    const auto civil = calendar::DayNumberToDate(*first + k);
    Day day;
    day.date = {static_cast<int>(civil.year), static_cast<int>(civil.month),
                static_cast<int>(civil.day)};
    day.weekday = WeekdayOf(*first + k);
    for (int line = 1; line <= storage::kLinesPerDay; ++line) {
      const int record = k * storage::kLinesPerDay + line - 1;
      const std::size_t offset = static_cast<std::size_t>(record) * storage::kRecordSize;
      if (offset + storage::kRecordSize > bytes.size()) {
        contents.damaged_at_record = record;
        break;
      }
      storage::LineRecord raw{};
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), raw.size(), raw.begin());
      const auto split = storage::SplitRecord(raw);
      if ((split.has_text && !split.text.empty()) || !split.amount.empty())
        day.entries.push_back(EntryOf(line, split));
    }
    if (day.date < from || to < day.date || day.entries.empty()) continue;
    for (const auto& entry : day.entries) day.total += entry.value;
    contents.days.push_back(std::move(day));
  }
  return contents;
}

}  // namespace diarix_export
