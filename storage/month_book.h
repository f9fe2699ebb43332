// SPDX-License-Identifier: MIT
#pragma once
// The MonthBook: the one month of a YearFile the diary holds in memory, 31 days x 14 lines. The
// diary's LoadMonth and SaveMonth read and write it record by record, with the screen texts and
// beeps around the file work.

#include <array>
#include <cstdint>

#include "basics/pascal_string.h"
#include "storage/file_system.h"
#include "storage/year_file.h"

namespace storage {

inline constexpr int kDaysInBook = 31;

struct MonthBook {
  std::array<std::array<DiaryLine, kLinesPerDay>, kDaysInBook> lines{};
  std::uint16_t file_year = 0;             // the YearFile the book belongs to
  basics::PascalString<4> year_file_name;  // its name in the diary folder
  // The month the book was last (fully) loaded for. Saves and the month-change test use this,
  // never a date read later, so a diary open over midnight writes a month back where it came from.
  std::uint16_t month = 0;
  std::uint16_t year = 0;
  MonthRange range;         // set by every LoadMonth
  bool load_failed = true;  // no save while the last read failed
  bool first_load = true;
  // The month's records as its YearFile holds them, as far as the diary knows: as read, then as
  // last written. The journal's entries start from these.
  std::array<std::array<LineRecord, kLinesPerDay>, kDaysInBook> file_records{};
  bool file_missing =
      false;                 // the YearFile does not exist yet: the first save with a line makes it
  bool unjournaled = false;  // a line taken since the last save is not in the journal either

  DiaryLine& Line(int day, int line) { return lines[day - 1][line - 1]; }
  const DiaryLine& Line(int day, int line) const { return lines[day - 1][line - 1]; }
  void Clear();  // every line of every day empty
};

}  // namespace storage
