// SPDX-License-Identifier: MIT
#include "calendar/date_header.h"

#include <gtest/gtest.h>

#include <vector>

namespace calendar {
namespace {

// Builds the header from a date and a separately passed weekday number, 0 for Sunday to 6 for
// Saturday. The seven rows cover each weekday once. Days are never padded, so 2 January gives "2.
// 1.1990".
TEST(DateHeader, NamesEveryWeekdayWithABlankBeforeASingleDigitMonthOnly) {
  struct Case {
    int year, month, day, weekday;
    const char* header;
  };
  const std::vector<Case> cases = {
      {1990, 3, 4, 0, "Sonntag, 4. 3.1990"},   {2100, 12, 30, 4, "Donnerstag, 30.12.2100"},
      {1992, 2, 29, 6, "Samstag, 29. 2.1992"}, {1990, 10, 1, 1, "Montag, 1.10.1990"},
      {1990, 1, 2, 2, "Dienstag, 2. 1.1990"},  {1990, 1, 3, 3, "Mittwoch, 3. 1.1990"},
      {1990, 1, 5, 5, "Freitag, 5. 1.1990"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BuildDateHeader(c.year, c.month, c.day, c.weekday), c.header);
}

}  // namespace
}  // namespace calendar
