// SPDX-License-Identifier: MIT
#pragma once
// The MonthBook: the lines of one month of a YearFile, 31 days x 14 lines. HeldMonth
// (held_month.h) reads and writes it.

#include <array>

#include "storage/year_file.h"

namespace storage {

inline constexpr int kDaysInBook = 31;

struct MonthBook {
  std::array<std::array<DiaryLine, kLinesPerDay>, kDaysInBook> lines{};

  DiaryLine& Line(int day, int line) { return lines[day - 1][line - 1]; }
  const DiaryLine& Line(int day, int line) const { return lines[day - 1][line - 1]; }
  void Clear();  // every line of every day empty
};

}  // namespace storage
