// SPDX-License-Identifier: MIT
// The day screen's operations on their own: the date header and when it is erased, the day's
// lines with `first_free_row` and their erasing, and the first placing of the marker.

#include <string>
#include <vector>

#include "diary_fixture.h"

namespace diary::testing {
namespace {

class DayScreenTest : public DiaryTest {
 protected:
  std::vector<std::uint8_t> Pixels() { return con().surface().Pixels(); }
};

TEST_F(DayScreenTest, TheOldHeaderGoesOnlyWhenErasingIsAsked) {
  const console::SystemDate next{1990, 3, 16, 5};
  for (OldHeader old_header : {OldHeader::kErase, OldHeader::kKeep}) {
    const bool erases = old_header == OldHeader::kErase;
    SCOPED_TRACE(erases ? "erase" : "keep");
    OpenDayScreen({1990, 3, 15, 4});
    diary().DrawDateHeader();
    con().SetSystemDate(1990, 3, 16);
    diary().screen.header_redraw = true;

    diary().DrawDateHeader(old_header);

    EXPECT_EQ(Pixels() == HeaderDrawnAlone(next).Pixels(), erases);
    EXPECT_EQ(diary().screen.date_header, "Freitag, 16. 3.1990");
    EXPECT_FALSE(diary().screen.header_redraw);
  }
}

TEST_F(DayScreenTest, WithoutRedrawTheHeaderStaysButTheDateIsReadAgain) {
  OpenDayScreen({1990, 3, 15, 4});
  diary().DrawDateHeader();
  const auto before = Pixels();
  con().SetSystemDate(1990, 3, 16);

  diary().DrawDateHeader();

  EXPECT_EQ(Pixels(), before);
  EXPECT_EQ(diary().session.current_date.day, 16);
}

TEST_F(DayScreenTest, FirstFreeRowCountsTheLinesInUseFromTheTopWithoutAGap) {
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenDayScreen({1990, 3, 15, 4});
    const auto empty = Pixels();
    for (int line : c.lines_in_use) {
      auto& l = diary().book.Line(15, line);
      if (!c.amount_only) l.text.Assign("Zeile");
      l.amount.Assign("1");
    }

    diary().DrawDayLines();

    EXPECT_EQ(diary().screen.first_free_row, c.first_free_row);
    for (int line : c.lines_in_use) {
      const int y = 8 * (line + 6);
      EXPECT_EQ(console::BitmapTextAt(con().surface(), 560, y, console::kLightGreen, 8),
                "    1.00");
      if (!c.amount_only) {
        EXPECT_EQ(console::BitmapTextAt(con().surface(), 25, y, console::kLightGreen, 5), "Zeile");
      }
    }
    // Erasing takes away exactly what was drawn.
    diary().EraseDayLines();
    EXPECT_EQ(Pixels(), empty);
  }
}

TEST_F(DayScreenTest, EraseDayLinesCoversAnAmountThatWasNeverParsable) {
  OpenDayScreen({1990, 3, 15, 4});
  const auto empty = Pixels();
  diary().book.Line(15, 3).amount.Assign("1,5");
  diary().book.Line(15, 4).amount.Assign("-");
  diary().DrawDayLines();
  EXPECT_EQ(console::BitmapTextAt(con().surface(), 560, 72, console::kLightGreen, 8), "    0.00");
  EXPECT_EQ(console::BitmapTextAt(con().surface(), 560, 80, console::kLightGreen, 8), "    0.00");
  diary().EraseDayLines();
  EXPECT_EQ(Pixels(), empty);
}

TEST_F(DayScreenTest, TheFirstMoveOnlyPlacesTheMarker) {
  OpenDayScreen({1990, 3, 15, 4});
  diary().MoveLineCursor(CursorMove::kDown);  // drawing position at the origin: placed, not moved
  EXPECT_EQ(diary().screen.marker_y, 56);
  EXPECT_EQ(con().CurrentX(), 12);
  EXPECT_EQ(con().CurrentY(), 56);
  diary().MoveLineCursor(CursorMove::kDown);
  EXPECT_EQ(diary().screen.marker_y, 64);
  EXPECT_EQ(console::BitmapTextAt(con().surface(), 12, 64, console::kYellow, 1), "\x1a");
  EXPECT_EQ(console::BitmapTextAt(con().surface(), 12, 56, console::kYellow, 1), " ");
}

TEST_F(DayScreenTest, AmountsWiderThanTheirFieldAreErasedWholeAndSurviveTheMarker) {
  // -999999 shows as ten characters from x 544: across the column rule and under the marker of
  // the amount column, left of the erase bar. Erasing leaves the frame as it was.
  OpenDayScreen({1990, 3, 15, 4});
  diary().DrawFrame();
  const auto frame = Pixels();
  diary().book.Line(15, 3).amount.Assign("-999999");
  diary().book.Line(15, 4).amount.Assign("-10000");
  diary().DrawDayLines();
  diary().MoveLineCursor(CursorMove::kRight);  // placed on line 1
  diary().MoveLineCursor(CursorMove::kRight);  // amount column
  for (int i = 0; i < 4; ++i) {
    diary().MoveLineCursor(CursorMove::kDown);  // down over lines 3 and 4 and on to line 5
  }
  EXPECT_EQ(console::BitmapTextAt(con().surface(), 544, 72, console::kLightGreen, 10),
            "-999999.00");
  EXPECT_EQ(console::BitmapTextAt(con().surface(), 552, 80, console::kLightGreen, 9), "-10000.00");

  con().SetColor(console::kBlack);  // take the marker away too
  con().DrawText(diary().screen.marker_x, diary().screen.marker_y, "\x1a");
  diary().EraseDayLines();
  // The rows of the day's lines are as the frame alone left them.
  const auto after = Pixels();
  for (int y = 56; y < 168; ++y) {
    for (int x = 0; x < 640; ++x) {
      const auto i = static_cast<std::size_t>(y * 640 + x);
      ASSERT_EQ(after[i], frame[i]) << "pixel (" << x << ", " << y << ")";
    }
  }
}

}  // namespace
}  // namespace diary::testing
