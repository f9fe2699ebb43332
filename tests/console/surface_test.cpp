// SPDX-License-Identifier: MIT
// Pixel rules of the software surface: what each drawing operation covers, the palette, the
// drawing position and the change counter.

#include "console/picture/surface.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "console/pixel_sets.h"

namespace console {
namespace {

using pixels::PixelsIn;
using pixels::Points;

// Both corners are included, so a box from (560,56) to (630,63) holds 71 * 8 = 568 points. The
// corners must be given in ascending order: unlike FillBar, this returns an empty set when x1 > x2
// or y1 > y2.
Points Box(int x1, int y1, int x2, int y2) {
  Points points;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) points.insert({x, y});
  }
  return points;
}

TEST(Surface, StartsBlackAndEmptyAtTheOrigin) {
  Surface s;
  EXPECT_EQ(PixelsIn(s, 0).size(), static_cast<std::size_t>(Surface::kWidth * Surface::kHeight));
  EXPECT_EQ(s.CurrentX(), 0);
  EXPECT_EQ(s.CurrentY(), 0);
  EXPECT_EQ(s.Rgb(0), 0x000000u);
}

TEST(Surface, FillBarCoversBothCornersAndNothingElse) {
  Surface s;
  // The drawing colour is set to something other than the fill colour so that an outline, or a bar
  // drawn in the wrong colour, would show up as pixels of index 4.
  s.SetColor(4);
  s.SetFill(FillPattern::kSolid, 10);
  s.FillBar(560, 56, 630, 63);
  EXPECT_EQ(PixelsIn(s, 10), Box(560, 56, 630, 63));
  EXPECT_TRUE(PixelsIn(s, 4).empty()) << "a bar has no outline";
  // Corners given the other way round cover the same pixels.
  Surface t;
  t.SetFill(FillPattern::kSolid, 10);
  t.FillBar(630, 63, 560, 56);
  EXPECT_EQ(t.Pixels(), s.Pixels());
}

TEST(Surface, BarInBackgroundColourErasesWhatItCovers) {
  Surface s;
  s.SetColor(14);
  s.DrawText(570, 184, "INSERT");
  s.SetFill(FillPattern::kSolid, 0);
  // Six characters of 8 by 8 pixels cover columns 570 to 617 and rows 184 to 191, all within the
  // bar. Erasing is plain drawing with index 0, so any text pixel outside the bar would remain.
  s.FillBar(560, 184, 630, 191);
  EXPECT_TRUE(PixelsIn(s, 14).empty());
}

TEST(Surface, NormalLinesIncludeBothEndPoints) {
  struct Case {
    int x1, y1, x2, y2;
    Points expected;
  };
  // The second line is drawn upwards, from row 44 to 40, but its Box still needs ascending
  // corners. The last case has no length and must still set its one pixel.
  const Case cases[] = {
      {10, 50, 14, 50, Box(10, 50, 14, 50)},
      {548, 44, 548, 40, Box(548, 40, 548, 44)},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {7, 7, 7, 7, {{7, 7}}},
  };
  for (const Case& c : cases) {
    Surface s;
    s.SetColor(4);
    s.DrawLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(PixelsIn(s, 4), c.expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST(Surface, SlopedLinesAreConnectedAndSymmetric) {
  Surface forward;
  forward.SetColor(2);
  forward.DrawLine(3, 5, 200, 61);
  Surface backward;
  backward.SetColor(2);
  backward.DrawLine(200, 61, 3, 5);
  const Points points = PixelsIn(forward, 2);
  // The line spans 197 columns and 56 rows, so it advances by column: 200 - 3 + 1 = 198 pixels
  // with both ends.
  EXPECT_EQ(points.size(), 198u) << "one pixel per column of a flat line";
  EXPECT_TRUE(points.count({3, 5}) && points.count({200, 61}));
  for (int x = 3; x <= 200; ++x) {
    int in_column = 0;
    // The total alone would not notice one column with two pixels and another with none, so each
    // column is counted by itself.
    for (int y = 0; y < Surface::kHeight; ++y) in_column += points.count({x, y}) ? 1 : 0;
    EXPECT_EQ(in_column, 1) << "column " << x;
  }
  // The same segment either way round lies on the same line within one pixel.
  const Points back_points = PixelsIn(backward, 2);
  EXPECT_EQ(back_points.size(), points.size());
  // Where the exact line passes between two rows, each direction may round to a different one. A
  // point may therefore be one row off, but its column must match.
  for (const auto& [x, y] : back_points) {
    EXPECT_TRUE(points.count({x, y}) || points.count({x, y - 1}) || points.count({x, y + 1}));
  }
}

TEST(Surface, ThickLinesAreThreePixelsCentredOnTheLine) {
  Surface s;
  s.SetColor(4);
  s.SetLineStyle(LineStyle::kThick);
  s.DrawLine(548, 40, 548, 168);
  s.DrawLine(10, 100, 300, 100);
  // Thickness is added across the line and not at its ends: column 548 grows to 547..549, while
  // the rows still run from 40 to 168.
  Points expected = Box(547, 40, 549, 168);
  const Points flat = Box(10, 99, 300, 101);
  expected.insert(flat.begin(), flat.end());
  EXPECT_EQ(PixelsIn(s, 4), expected);

  // Back to normal: one pixel wide again.
  Surface t;
  t.SetColor(4);
  t.SetLineStyle(LineStyle::kThick);
  t.SetLineStyle(LineStyle::kNormal);
  t.DrawLine(548, 40, 548, 168);
  EXPECT_EQ(PixelsIn(t, 4), Box(548, 40, 548, 168));
}

TEST(Surface, DoubleRuleOfTheMainBox) {
  // A thick red rule with a normal background line over it leaves two red lines.
  Surface s;
  s.SetColor(4);
  s.SetLineStyle(LineStyle::kThick);
  s.DrawLine(548, 40, 548, 168);
  s.SetLineStyle(LineStyle::kNormal);
  s.SetColor(0);
  // The normal line resets only the centre column 548 to index 0, and columns 547 and 549 stay
  // red. The order matters, as a thick line drawn last would cover the gap.
  s.DrawLine(548, 40, 548, 168);
  Points expected = Box(547, 40, 547, 168);
  const Points right = Box(549, 40, 549, 168);
  expected.insert(right.begin(), right.end());
  EXPECT_EQ(PixelsIn(s, 4), expected);
}

TEST(Surface, RectangleIsItsFourSidesDrawnAsLines) {
  for (LineStyle style : {LineStyle::kNormal, LineStyle::kThick}) {
    Surface rect;
    rect.SetColor(4);
    rect.SetLineStyle(style);
    rect.DrawRectangle(5, 5, 635, 30);
    Surface lines;
    lines.SetColor(4);
    lines.SetLineStyle(style);
    lines.DrawLine(5, 5, 635, 5);
    lines.DrawLine(635, 5, 635, 30);
    lines.DrawLine(635, 30, 5, 30);
    lines.DrawLine(5, 30, 5, 5);
    // All sides have one colour, so the order in which they are drawn, and their overlap at the
    // corners, cannot affect the comparison.
    EXPECT_EQ(rect.Pixels(), lines.Pixels());
  }
  // The thick top box: its frame takes rows 4..6 and 29..31 and columns 4..6 and 634..636,
  // leaving the inside (7..633, 7..28) free.
  Surface s;
  s.SetColor(4);
  s.SetLineStyle(LineStyle::kThick);
  s.DrawRectangle(5, 5, 635, 30);
  const Points red = PixelsIn(s, 4);
  Points frame;
  // The frame is built by taking away from the outer box: 633 * 28 = 17,724 points, less the 627 *
  // 22 = 13,794 inside, less 4 corners, leaves 3,926. The corners go because a thick line does not
  // grow lengthwise: the top side starts at column 5 and the left side at row 5, so neither
  // reaches (4,4).
  for (const auto& p : Box(4, 4, 636, 31)) {
    const bool inside = p.first >= 7 && p.first <= 633 && p.second >= 7 && p.second <= 28;
    if (!inside) frame.insert(p);
  }
  // The corners of the outer ring (4,4), (636,4), (4,31), (636,31) lie beyond both lines.
  for (const auto& corner : Points{{4, 4}, {636, 4}, {4, 31}, {636, 31}}) frame.erase(corner);
  EXPECT_EQ(red, frame);
}

TEST(Surface, DrawingBeyondTheEdgesIsClipped) {
  Surface s;
  s.SetColor(15);
  s.SetFill(FillPattern::kSolid, 15);
  s.SetLineStyle(LineStyle::kThick);
  s.DrawLine(-50, 0, 700, 0);
  // Even at three pixels wide, all four sides of this rectangle lie off the surface, the left one
  // at columns -11 to -9, so it adds no visible pixel.
  s.DrawRectangle(-10, -10, 650, 210);
  s.FillBar(630, 190, 900, 900);
  s.DrawText(636, 196, "Wxyz");
  s.DrawText(-4, -4, "A");
  // Reading a pixel outside the surface gives 0, also just past each edge, where a write that was
  // not clipped could have landed.
  EXPECT_EQ(s.Pixel(-1, 0), 0);
  EXPECT_EQ(s.Pixel(640, 0), 0);
  EXPECT_EQ(s.Pixel(0, 200), 0);
  EXPECT_EQ(s.Pixel(639, 199), 15);  // inside the bar
  EXPECT_EQ(s.Pixel(0, 0), 15);
}

TEST(Surface, ColoursAreTheSixteenPcColours) {
  // Index 6 breaks the pattern of its neighbours: its green part is 55 and not AA, so the table
  // cannot be computed from the index bits alone.
  const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  Surface s;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(s.Rgb(i), expected[i]) << "index " << i;
}

TEST(Surface, BackgroundRemapsIndexZeroOnlyIncludingPixelsAlreadyDrawn) {
  Surface s;
  s.SetColor(4);
  s.DrawLine(0, 0, 10, 0);
  // This has to be a copy; a reference into the surface could end up comparing the pixels with
  // themselves after the change.
  const std::vector<std::uint8_t> before = s.Pixels();
  s.SetBackground(kBlue);
  EXPECT_EQ(s.Pixels(), before) << "the indices stay; only what index 0 shows changes";
  EXPECT_EQ(s.Rgb(s.Pixel(20, 20)), 0x0000AAu);
  EXPECT_EQ(s.Rgb(s.Pixel(5, 0)), 0xAA0000u);
  // Index 1 shows the same blue as the remapped index 0 but remains an entry of its own, so equal
  // colours on the screen do not mean equal indices.
  EXPECT_EQ(s.Rgb(1), 0x0000AAu);
  s.Clear();
  EXPECT_EQ(s.Rgb(0), 0x0000AAu) << "clearing keeps the background";
}

TEST(Surface, OnlyClearAndMoveToChangeTheDrawingPosition) {
  Surface s;
  s.MoveTo(12, 56);
  s.SetColor(14);
  s.SetFill(FillPattern::kSolid, 3);
  s.DrawLine(100, 100, 200, 150);
  s.DrawRectangle(5, 35, 635, 173);
  s.FillBar(560, 184, 630, 191);
  s.DrawText(25, 42, "Text");
  s.SetTextStyle(Font::kTriplex, TextDirection::kHorizontal, 1);
  s.DrawText(210, 5, "Montag, 1. 1.1990");
  s.SetBackground(kBlue);
  // Lines, a rectangle, a bar and text in two fonts have been drawn since MoveTo, and none may
  // move the position. In particular, DrawText does not leave it at the end of the text.
  EXPECT_EQ(s.CurrentX(), 12);
  EXPECT_EQ(s.CurrentY(), 56);
  s.Clear();
  EXPECT_EQ(s.CurrentX(), 0);
  EXPECT_EQ(s.CurrentY(), 0);
  EXPECT_TRUE(PixelsIn(s, 14).empty());
}

TEST(Surface, GenerationChangesWithPixelsAndPalette) {
  Surface s;
  // The counter is compared only for being equal or different, so nothing here depends on its
  // step. It is read again after each change, since a stale value would let the next check pass
  // without a new change.
  auto g = s.Generation();
  s.SetColor(4);
  s.DrawLine(0, 0, 5, 0);
  EXPECT_NE(s.Generation(), g);
  g = s.Generation();
  s.SetBackground(kBlue);
  EXPECT_NE(s.Generation(), g);
  g = s.Generation();
  s.SetColor(7);
  s.MoveTo(3, 3);
  s.SetLineStyle(LineStyle::kThick);
  EXPECT_EQ(s.Generation(), g) << "style changes alone show nothing new";
}

}  // namespace
}  // namespace console
