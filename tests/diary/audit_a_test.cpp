// SPDX-License-Identifier: MIT
// Whole-diary checks of the day screen's marker beside amounts wider than their field: what
// stands in the amount column after the day's lines are erased and others drawn.

#include <string>

#include "diary_fixture.h"

namespace diary::testing {
namespace {

// Pixels of `colour` in the amount column of the line at `y`, from x 544 (where a 10-character
// amount begins) to the right edge of the main box.
int AmountColumnPixels(const console::Surface& s, int y, int colour) {
  int n = 0;
  for (int row = y; row < y + 8; ++row)
    for (int x = 544; x <= 630; ++x) n += s.Pixel(x, row) == colour ? 1 : 0;
  return n;
}

class AuditATest : public DiaryTest {
 protected:
  // Marker to the amount column of line 3, where 10 June 1990 holds a wide amount.
  void StartOnJuneTenthWithTheMarkerBesideAWideAmount() {
    MakeYearFile(1990);
    PutLine(10, 6, 1990, 3, "", "-10000");  // shown as -10000.00, from x 552
    StartConsole({1990, 6, 10, 0});
    con().QueueExtended(kRight);
    con().QueueExtended(kDown);
    con().QueueExtended(kDown);
  }
};

// A valid date entry erases the day's lines and places the marker on line 1 before it draws the
// new day's lines: the amount beside the old marker is no longer on the screen and must not be
// drawn again there, neither from the day left nor from the same day of a month just loaded.
TEST_F(AuditATest, DateEntryLeavesNoAmountOfAnotherDayBesideTheOldMarker) {
  struct Case {
    const char* name;
    const char* typed;
  };
  for (const Case& c : {Case{"same month", "20061990"}, Case{"another month", "20071990"}}) {
    SCOPED_TRACE(c.name);
    StartOnJuneTenthWithTheMarkerBesideAWideAmount();
    PutLine(10, 7, 1990, 3, "", "1234567");  // 10 July: held after the load, never shown
    con().QueueExtended(kF1);
    con().QueueKeys(c.typed);

    RunDiary();

    // 20 June and 20 July are empty: nothing green on line 3, the marker on line 1.
    EXPECT_EQ(AmountColumnPixels(screen(), 72, console::kLightGreen), 0);
    EXPECT_EQ(TextAt(552, 56, console::kYellow, 1), "\x1a");
    EXPECT_EQ(AmountColumnPixels(screen(), 72, console::kYellow), 0);
  }
}

// The search erases the start day's lines and draws the found day's without moving the marker:
// erasing a wide amount must not take pixels from the marker standing on its first cell.
TEST_F(AuditATest, SearchKeepsTheMarkerWholeBesideAnErasedWideAmount) {
  StartOnJuneTenthWithTheMarkerBesideAWideAmount();
  PutLine(12, 6, 1990, 1, "gefunden", "");
  con().QueueExtended(kF5);

  RunDiary();

  EXPECT_EQ(TextAt(25, 56, console::kLightGreen, 8), "gefunden");
  EXPECT_EQ(AmountColumnPixels(screen(), 72, console::kLightGreen), 0);
  EXPECT_EQ(TextAt(552, 72, console::kYellow, 1), "\x1a");
}

}  // namespace
}  // namespace diary::testing
