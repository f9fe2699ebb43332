// SPDX-License-Identifier: MIT
// F2 through the whole diary: the day total, then the month-to-date total, each on the status
// row until a key is pressed.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "diary_fixture.h"

namespace diary::testing {
namespace {

using console::Surface;
using console::SystemDate;

const std::string kNothing(10, ' ');

class TotalsTest : public DiaryTest {
 protected:
  // Starts on `today`, presses F2 and then `dismiss` keys; `shots[n]` is the screen just before
  // key number n (0-based) is read.
  void RunTotals(SystemDate today, const std::vector<std::uint8_t>& dismiss) {
    auto& c = StartConsole(today);
    c.QueueExtended(kF2);
    for (auto k : dismiss) c.QueueKey(k);
    c.QueueKeys("r");  // accepted and does nothing: the screen after the totals
    c.SetBeforeReadKey([this](std::size_t keys_read) { shots[keys_read] = con().surface(); });
    RunDiary();
  }
  std::map<std::size_t, Surface> shots;
};

TEST_F(TotalsTest, ShowsTheDayTotalThenTheMonthUpToToday) {
  struct Line {
    int day;
    std::string amount;
  };
  struct Case {
    const char* what;
    int today;
    std::vector<Line> lines;
    std::string day_total, month_total;
  };
  const std::vector<Case> cases = {
      {"an empty day", 15, {{3, "7"}}, "      0.00", "      7.00"},
      {"12.50 and -2.5, an unreadable amount adds nothing, later days ignored",
       15,
       {{15, "12.50"}, {15, "-2.5"}, {15, "1,5"}, {1, "100"}, {16, "1000"}, {30, "5"}},
       "     10.00",
       "    110.00"},
      {"day 1: the month so far is the day",
       1,
       {{1, "3.25"}, {2, "4"}},
       "      3.25",
       "      3.25"},
      {"totals longer than 10 characters keep their first 10",
       2,
       {{2, "-999999"}, {2, "-234568"}, {2, "-.89"}, {1, "9999999"}},
       "-1234567.8",
       "8765431.11"},
      {"ten million", 2, {{1, "9999999"}, {2, "1"}}, "      1.00", "10000000.0"},
      // Amounts and sums held in 40 bits: in doubles these would show 946.52 and 9985.99,
      // then 995.73 and 3601.49.
      {"a third decimal, held in 40 bits",
       2,
       {{1, "9039.47"}, {2, "946.525"}},
       "    946.53",
       "   9986.00"},
      {"a sum rounded down in 40 bits",
       2,
       {{1, "2605.76"}, {2, "995.725"}},
       "    995.72",
       "   3601.48"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MakeYearFile(1990);
    std::map<int, int> next_line;
    for (const Line& l : k.lines) PutLine(l.day, 6, 1990, ++next_line[l.day], "", l.amount);
    shots.clear();
    RunTotals(Date(k.today, 6, 1990), {'a', 'b'});

    ASSERT_TRUE(shots.count(4));
    EXPECT_EQ(TotalShown(shots[0]), kNothing);
    EXPECT_EQ(TotalShown(shots[2]), k.day_total);
    EXPECT_EQ(TotalShown(shots[3]), k.month_total);
    EXPECT_EQ(TotalShown(shots[4]), kNothing) << "erased";
  }
}

TEST_F(TotalsTest, ChangesNothingAndSoundsNothing) {
  MakeYearFile(1990);
  PutLine(15, 6, 1990, 1, "Kaffee", "2.40");
  const auto before = FileBytes(1990);
  std::vector<std::uint8_t> after_totals;
  auto& c = StartConsole(Date(15, 6, 1990));
  c.QueueExtended(kF2);
  c.QueueKeys("abr");
  c.SetBeforeReadKey([&](std::size_t keys_read) {
    if (keys_read == 4) after_totals = FileBytes(1990);
  });
  RunDiary();
  EXPECT_EQ(after_totals, before);
  EXPECT_EQ(c.Tones().size(), 2u) << "the start-up load and the exit save only";
  EXPECT_EQ(console::BitmapTextAt(screen(), 25, 56, console::kLightGreen, 6), "Kaffee");
  EXPECT_EQ(console::BitmapTextAt(screen(), 560, 56, console::kLightGreen, 8), "    2.40");
}

TEST_F(TotalsTest, AnExtendedKeyDismissesATotalWhole) {
  MakeYearFile(1990);
  PutLine(1, 6, 1990, 1, "", "8");
  PutLine(2, 6, 1990, 1, "", "1");
  // Down dismisses the day total, F1 the month total; neither's scan code may be left over.
  RunTotals(Date(2, 6, 1990), {0, kDown, 0, kF1});

  ASSERT_TRUE(shots.count(6));
  EXPECT_EQ(TotalShown(shots[3]), "      1.00") << "the scan code read while the day total shows";
  EXPECT_EQ(TotalShown(shots[4]), "      9.00");
  EXPECT_EQ(TotalShown(shots[5]), "      9.00");
  EXPECT_EQ(TotalShown(shots[6]), kNothing);
  EXPECT_EQ(con().KeysLeft(), 0u);
}

TEST_F(TotalsTest, LeavesTheInsertLabelErasedUntilTheNextCommand) {
  MakeYearFile(1990);
  auto& c = StartConsole(Date(15, 6, 1990));
  c.QueueExtended(kInsert);
  c.QueueExtended(kF2);
  c.QueueKeys("ab");
  RunDiary();
  EXPECT_EQ(console::BitmapTextAt(screen(), 570, 184, console::kYellow, 6), "      ");
}

}  // namespace
}  // namespace diary::testing
