// SPDX-License-Identifier: MIT
// The day screen as the keys show it: the date header and when it is erased, the day's lines and
// the full-day gate they set, their erasing when the day changes, and the first placing of the
// marker.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "diary_fixture.h"

namespace diary::testing {
namespace {

constexpr std::int64_t kMinuteMs = 60 * 1000;
constexpr std::int64_t kMinuteBeforeMidnightMs = 24LL * 3600 * 1000 - kMinuteMs;

// The first pixel of rows y1 to y2 where two screens differ, as "(x, y): a vs b"; empty when
// they agree.
std::string FirstDifference(const console::Surface& a, const console::Surface& b, int y1 = 0,
                            int y2 = console::Surface::kHeight - 1) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = 0; x < console::Surface::kWidth; ++x) {
      if (a.Pixel(x, y) != b.Pixel(x, y)) {
        return "(" + std::to_string(x) + ", " + std::to_string(y) +
               "): " + std::to_string(a.Pixel(x, y)) + " vs " + std::to_string(b.Pixel(x, y));
      }
    }
  }
  return "";
}

class DayScreenTest : public DiaryTest {
 protected:
  // The screen of a diary started on `date` once `keys` have been typed, when it waits for the
  // next key.
  console::Surface ScreenAfter(console::SystemDate date, const Bytes& keys = {}) {
    StartConsole(date);
    for (auto key : keys) con().QueueKey(key);
    RunDiary();
    return screen();
  }
  // A diary started on 15 March 1990, whose screen is kept while it waits for its first key.
  void StartOnTheFifteenth() {
    StartConsole({1990, 3, 15, 4});
    first_screen_.reset();
    con().SetBeforeReadKey([this](std::size_t keys_read) {
      if (keys_read == 0) first_screen_ = con().surface();
    });
  }
  std::optional<console::Surface> first_screen_;
};

TEST_F(DayScreenTest, TheOldHeaderGoesOnlyWhenErasingIsAsked) {
  // Past midnight the clock names the 16th while the 15th is shown. End erases the header shown
  // and draws the new one; `;` refreshes the header without erasing it, and with nothing to redraw
  // the 15th's header stays, whatever the clock says.
  struct Case {
    const char* name;
    Bytes keys;
    console::SystemDate shown;
  };
  const std::vector<Case> cases = {
      {"End erases", Ext(kEnd), {1990, 3, 16, 5}},
      {"semicolon keeps", Keys(";"), {1990, 3, 15, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeYearFile(1990);
    const auto expected = ReferenceHeader(c.shown);
    StartConsole({1990, 3, 15, 4}, kMinuteBeforeMidnightMs);
    con().SetBeforeReadKey([&](std::size_t keys_read) {
      if (keys_read == 0) con().AdvanceTime(2 * kMinuteMs);
    });
    for (auto key : c.keys) con().QueueKey(key);

    RunDiary();

    EXPECT_TRUE(HeaderMask(screen()) == expected);
    EXPECT_EQ(diary().Day(), MakeWorkingDay(c.shown.day, c.shown.month, c.shown.year));
  }
}

TEST_F(DayScreenTest, WithoutRedrawTheHeaderStaysAndTheDayShownIsKept) {
  // A header refresh after midnight: the screen does not change, and the day worked on stays the
  // day shown.
  MakeYearFile(1990);
  PutLine(15, 3, 1990, 1, "Brot", "2.50");
  StartConsole({1990, 3, 15, 4}, kMinuteBeforeMidnightMs);
  std::vector<std::uint8_t> before;
  std::optional<WorkingDay> day_after;
  con().SetBeforeReadKey([&](std::size_t keys_read) {
    if (keys_read == 0) {
      before = con().surface().Pixels();
      con().AdvanceTime(2 * kMinuteMs);
    }
    if (keys_read == 1) day_after = diary().Day();
  });
  con().QueueKeys(";");

  RunDiary();

  EXPECT_EQ(con().GetSystemDate().day, 15);  // the start-up date is back
  EXPECT_EQ(screen().Pixels(), before);
  EXPECT_EQ(day_after, MakeWorkingDay(15, 3, 1990));
}

TEST_F(DayScreenTest, TheLinesInUseFromTheTopWithoutAGapDecideTheFullDay) {
  // The lines of the 15th are drawn; `;` beeps only on a day whose 14 lines are all in use
  // (first free row 22); End then erases the lines, and the 16th (empty) looks exactly as it
  // does in a diary started on it.
  MakeYearFile(1990);
  const console::Surface empty_day = ScreenAfter({1990, 3, 16, 5});
  struct Case {
    const char* name;
    std::vector<int> lines_in_use;
    bool amount_only;
    int first_free_row;
  };
  const std::vector<Case> cases = {
      {"empty day", {}, false, 8},
      {"lines 1, 2 and 4", {1, 2, 4}, false, 10},
      {"line 2 only", {2}, false, 8},
      {"an amount alone counts", {1}, true, 9},
      {"all 14", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, false, 22},
      {"all but the last", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, false, 21},
      {"all but the first", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, false, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeYearFile(1990);
    for (int line : c.lines_in_use) PutLine(15, 3, 1990, line, c.amount_only ? "" : "Zeile", "1");
    StartOnTheFifteenth();
    con().QueueKeys(";");
    con().QueueExtended(kEnd);

    RunDiary();

    EXPECT_EQ(CountTone(con().Tones(), {200, 100}), c.first_free_row > 21 ? 1 : 0);
    ASSERT_TRUE(first_screen_.has_value());
    for (int line = 1; line <= storage::kLinesPerDay; ++line) {
      const int y = 8 * (line + 6);
      const bool in_use =
          std::find(c.lines_in_use.begin(), c.lines_in_use.end(), line) != c.lines_in_use.end();
      EXPECT_EQ(console::BitmapTextAt(*first_screen_, 560, y, console::kLightGreen, 8),
                in_use ? "    1.00" : "        ")
          << "line " << line;
      EXPECT_EQ(console::BitmapTextAt(*first_screen_, 25, y, console::kLightGreen, 5),
                in_use && !c.amount_only ? "Zeile" : "     ")
          << "line " << line;
    }
    // Erasing takes away exactly what was drawn.
    EXPECT_EQ(FirstDifference(screen(), empty_day), "");
  }
}

TEST_F(DayScreenTest, ErasingCoversAnAmountThatWasNeverParsable) {
  MakeYearFile(1990);
  const console::Surface empty_day = ScreenAfter({1990, 3, 16, 5});
  PutLine(15, 3, 1990, 3, "", "1,5");
  PutLine(15, 3, 1990, 4, "", "-");
  StartOnTheFifteenth();
  con().QueueExtended(kEnd);

  RunDiary();

  ASSERT_TRUE(first_screen_.has_value());
  EXPECT_EQ(console::BitmapTextAt(*first_screen_, 560, 72, console::kLightGreen, 8), "    0.00");
  EXPECT_EQ(console::BitmapTextAt(*first_screen_, 560, 80, console::kLightGreen, 8), "    0.00");
  EXPECT_EQ(FirstDifference(screen(), empty_day), "");
}

TEST_F(DayScreenTest, TheFirstMoveOnlyPlacesTheMarker) {
  // Start-up places the marker on line 1 and the drawing position with it; from then on every
  // move moves it.
  MakeYearFile(1990);
  StartOnTheFifteenth();
  con().QueueExtended(kDown);

  RunDiary();

  ASSERT_TRUE(first_screen_.has_value());
  EXPECT_EQ(console::BitmapTextAt(*first_screen_, 12, 56, console::kYellow, 1), "\x1a");
  EXPECT_EQ(first_screen_->CurrentX(), 12);
  EXPECT_EQ(first_screen_->CurrentY(), 56);
  EXPECT_EQ(console::BitmapTextAt(screen(), 12, 64, console::kYellow, 1), "\x1a");
  EXPECT_EQ(console::BitmapTextAt(screen(), 12, 56, console::kYellow, 1), " ");
  // One marker only.
  EXPECT_EQ(CountPixels(screen(), console::kYellow, 12, 56, 19, 167),
            CountPixels(screen(), console::kYellow, 12, 64, 19, 71));
}

TEST_F(DayScreenTest, AmountsWiderThanTheirFieldAreErasedWholeAndSurviveTheMarker) {
  // -999999 shows as ten characters from x 544: across the column rule and under the marker of
  // the amount column, left of the erase bar. The marker passes over lines 3 and 4 in the amount
  // column to line 5; End then erases the day's lines and puts the marker on line 1 of the amount
  // column: the day's rows are then those of an empty day with the marker there.
  MakeYearFile(1990);
  const console::Surface empty_day = ScreenAfter({1990, 3, 16, 5}, Ext(kRight));
  PutLine(15, 3, 1990, 3, "", "-999999");
  PutLine(15, 3, 1990, 4, "", "-10000");
  StartConsole({1990, 3, 15, 4});
  std::optional<console::Surface> on_line_5;
  con().SetBeforeReadKey([&](std::size_t keys_read) {
    if (keys_read == 10) on_line_5 = con().surface();  // Right and four Downs read
  });
  con().QueueExtended(kRight);
  for (int i = 0; i < 4; ++i) con().QueueExtended(kDown);
  con().QueueExtended(kEnd);

  RunDiary();

  ASSERT_TRUE(on_line_5.has_value());
  EXPECT_EQ(console::BitmapTextAt(*on_line_5, 552, 88, console::kYellow, 1), "\x1a");
  EXPECT_EQ(console::BitmapTextAt(*on_line_5, 544, 72, console::kLightGreen, 10), "-999999.00");
  EXPECT_EQ(console::BitmapTextAt(*on_line_5, 552, 80, console::kLightGreen, 9), "-10000.00");
  EXPECT_EQ(FirstDifference(screen(), empty_day, 56, 167), "");
}

}  // namespace
}  // namespace diary::testing
