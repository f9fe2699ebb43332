// SPDX-License-Identifier: MIT
// The diary's date: the local date plus the offset that SetSystemDate leaves.

#include "console/offset_clock.h"

#include <gtest/gtest.h>

namespace console {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

struct ClockFixture : ::testing::Test {
  year_month_day today{year{2026}, month{12}, day{22}};
  OffsetClock clock{[this] { return today; }};
};

TEST_F(ClockFixture, ReadsTheLocalDateUntilSet) {
  EXPECT_EQ(clock.Get(), (SystemDate{2026, 12, 22, 2}));  // a Tuesday
}

TEST_F(ClockFixture, SetDateReadsAsSetAndMidnightAdvancesIt) {
  clock.Set(1992, 2, 28);
  EXPECT_EQ(clock.Get(), (SystemDate{1992, 2, 28, 5}));  // a Friday
  // Midnight on the computer: the set date moves on with it, into the leap day.
  today = year_month_day{year{2026}, month{12}, day{23}};
  EXPECT_EQ(clock.Get(), (SystemDate{1992, 2, 29, 6}));
  // And across the end of the computer's year.
  today = year_month_day{year{2027}, month{1}, day{1}};
  EXPECT_EQ(clock.Get(), (SystemDate{1992, 3, 9, 1}));
}

TEST_F(ClockFixture, SetAgainReplacesTheOffset) {
  clock.Set(2100, 12, 30);
  EXPECT_EQ(clock.Get(), (SystemDate{2100, 12, 30, 4}));  // "Donnerstag, 30.12.2100"
  clock.Set(2026, 12, 22);
  EXPECT_EQ(clock.Get(), (SystemDate{2026, 12, 22, 2}));
}

TEST_F(ClockFixture, ADateThatDoesNotExistIsRefused) {
  clock.Set(1999, 5, 1);
  for (const auto& [y, m, d] : {std::array<int, 3>{1999, 2, 29},
                                {1999, 13, 1},
                                {1999, 0, 10},
                                {1999, 4, 31},
                                {1999, 1, 0}}) {
    clock.Set(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(m),
              static_cast<std::uint16_t>(d));
    EXPECT_EQ(clock.Get(), (SystemDate{1999, 5, 1, 6})) << y << "-" << m << "-" << d;
  }
}

TEST(OffsetClock, RealClockShowsTodayUntilSet) {
  OffsetClock clock;
  const year_month_day now = LocalDateNow();
  const SystemDate shown = clock.Get();
  // Midnight may pass between the two readings.
  const auto shown_days =
      std::chrono::sys_days{year_month_day{year{shown.year}, month{shown.month}, day{shown.day}}};
  const auto days_apart = (shown_days - std::chrono::sys_days{now}).count();
  EXPECT_GE(days_apart, 0);
  EXPECT_LE(days_apart, 1);
}

}  // namespace
}  // namespace console
