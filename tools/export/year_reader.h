// SPDX-License-Identifier: MIT
#pragma once
// Reads the entries of a YearFile as the diary would show them, without ever writing to it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/year_file.h"

namespace diarix_export {

struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
  friend auto operator<=>(const Date&, const Date&) = default;
};

struct Entry {
  int line = 0;           // 1..14
  std::string text;       // code page 437, as stored
  std::string amount;     // code page 437, as stored
  double value = 0;       // the Amount as the diary's totals take it (0 when unreadable)
  bool readable = false;  // the Amount parses as a number
};

struct Day {
  Date date;
  int weekday = 0;             // 0 = Sunday
  std::vector<Entry> entries;  // lines in use only, in line order
  double total = 0;
};

struct YearContents {
  int year = 0;
  std::vector<Day> days;  // days with entries, in date order, within [from, to]
  // Set when the file ends before the year's last record (or in the middle of one): the
  // 0-based record number where it ends.
  std::optional<int> damaged_at_record;
  std::string error;  // the file could not be opened at all
};

// Reads the days of `year` from `path` that lie within [from, to]; only days of the year itself,
// never the two spare days at the end of a generated file.
YearContents ReadYear(const std::filesystem::path& path, int year, Date from, Date to);

// The year a YearFile's name stands for (four digits), if it is one.
std::optional<int> YearOfFileName(const std::filesystem::path& path);

}  // namespace diarix_export
