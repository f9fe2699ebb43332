// SPDX-License-Identifier: MIT
// The 8 x 8 font and the stroked fonts: glyph shapes the diary relies on, the date header inside
// its box, the title screen's texts, and erasing a text by drawing it again in index 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "console/picture/bitmap_font.h"
#include "console/picture/png_writer.h"
#include "console/picture/stroke_font.h"
#include "console/picture/surface.h"
#include "console/pixel_sets.h"

namespace console {
namespace {

using pixels::PixelsIn;
using pixels::Points;

Points GlyphPoints(std::uint8_t byte) {
  Points points;
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      if (BitmapGlyphPixel(byte, column, row)) points.insert({column, row});
    }
  }
  return points;
}

struct Bounds {
  int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
};
Bounds BoundsOf(const Points& points) {
  Bounds b;
  for (const auto& [x, y] : points) {
    b.left = std::min(b.left, x);
    b.right = std::max(b.right, x);
    b.top = std::min(b.top, y);
    b.bottom = std::max(b.bottom, y);
  }
  return b;
}

Points TextPixels(Font font, TextDirection direction, int size, int x, int y,
                  const std::string& text) {
  Surface s;
  s.SetColor(14);
  s.SetTextStyle(font, direction, size);
  s.DrawText(x, y, text);
  return PixelsIn(s, 14);
}

TEST(BitmapFont, EveryByteButTheBlanksHasItsOwnGlyph) {
  std::map<std::array<std::uint8_t, 8>, int> owner;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const bool blank = b == 0 || b == 32 || b == 255;
    EXPECT_EQ(GlyphPoints(byte).empty(), blank) << "byte " << b;
    if (blank) continue;
    const auto [it, fresh] = owner.emplace(BitmapGlyph(byte), b);
    EXPECT_TRUE(fresh) << "bytes " << it->second << " and " << b << " look the same";
  }
}

TEST(BitmapFont, CursorBlockIsAThickBarInTheLowerPartOfTheCell) {
  const Bounds b = BoundsOf(GlyphPoints(22));
  EXPECT_GE(b.top, 4);
  EXPECT_GE(b.bottom - b.top + 1, 2) << "at least two rows high";
  EXPECT_GE(b.right - b.left + 1, 6) << "nearly the width of the cell";
  EXPECT_EQ(GlyphPoints(22).size(),
            static_cast<std::size_t>((b.bottom - b.top + 1) * (b.right - b.left + 1)))
      << "a solid block";
}

TEST(BitmapFont, ArrowPointsRight) {
  const Points arrow = GlyphPoints(26);
  const Bounds b = BoundsOf(arrow);
  // The shaft: one row across most of the cell, ending at the tip and the tail.
  int shaft_row = -1;
  for (int row = 0; row < 8; ++row) {
    int count = 0;
    for (int column = 0; column < 8; ++column) count += arrow.count({column, row}) ? 1 : 0;
    if (count >= 6) shaft_row = row;
  }
  ASSERT_GE(shaft_row, 0);
  auto column_rows = [&arrow](int column) {
    std::set<int> rows;
    for (int row = 0; row < 8; ++row) {
      if (arrow.count({column, row})) rows.insert(row);
    }
    return rows;
  };
  EXPECT_EQ(column_rows(b.right), std::set<int>{shaft_row}) << "a single tip on the right";
  EXPECT_EQ(column_rows(b.left), std::set<int>{shaft_row}) << "a plain tail on the left";
  EXPECT_GT(column_rows(b.right - 2).size(), 1u) << "the head is on the right";
}

TEST(BitmapFont, MiddleDotIsSmallAndCentred) {
  const Points dot = GlyphPoints(250);
  const Bounds b = BoundsOf(dot);
  EXPECT_LE(dot.size(), 4u);
  EXPECT_GE(b.top, 2);
  EXPECT_LE(b.bottom, 5);
  EXPECT_GE(b.left, 2);
  EXPECT_LE(b.right, 5);
}

TEST(BitmapFont, GlyphsDrawnHereAreTheRightShapes) {
  // Triangles: 16 flat on the left with its point on the right, 17 the other way round.
  const Bounds right = BoundsOf(GlyphPoints(16));
  const Bounds left = BoundsOf(GlyphPoints(17));
  for (int row = right.top; row <= right.bottom; ++row) {
    EXPECT_TRUE(GlyphPoints(16).count({right.left, row})) << "row " << row;
  }
  for (int row = left.top; row <= left.bottom; ++row) {
    EXPECT_TRUE(GlyphPoints(17).count({left.right, row})) << "row " << row;
  }
  // The reversed not sign mirrors the not sign.
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      EXPECT_EQ(BitmapGlyphPixel(169, column, row), BitmapGlyphPixel(170, 7 - column, row));
    }
  }
  // "=" has two bars, the identity sign three.
  auto bars = [](std::uint8_t byte) {
    int count = 0;
    for (int row = 0; row < 8; ++row) count += BitmapGlyph(byte)[row] != 0 ? 1 : 0;
    return count;
  };
  EXPECT_EQ(bars(240), 3);
  // Double lines: "═" has two rows where "─" has one, "║" two columns where "│" has one.
  EXPECT_EQ(bars(196), 1);
  EXPECT_EQ(bars(205), 2);
  EXPECT_NE(BitmapGlyph(186)[0], BitmapGlyph(179)[0]);
}

TEST(BitmapFont, DrawnTextUsesEightPixelCellsAtSizesZeroAndOne) {
  for (int size : {0, 1}) {
    const Points text = TextPixels(Font::kBitmap, TextDirection::kHorizontal, size, 25, 42, "AB");
    Points expected;
    for (const auto& [c, r] : GlyphPoints('A')) expected.insert({25 + c, 42 + r});
    for (const auto& [c, r] : GlyphPoints('B')) expected.insert({33 + c, 42 + r});
    EXPECT_EQ(text, expected) << "size " << size;
  }
}

// The longest headers of the diary, among them the longest of all.
const char* const kLongHeaders[] = {
    "Donnerstag, 30.12.2100", "Donnerstag, 28.12.2000", "Mittwoch, 30.11.2088",
    "Sonntag, 31.10.1999",    "Samstag, 25.12.2100",    "Freitag, 31. 1.2100",
};

TEST(StrokeFont, LongestDateHeaderStaysInsideTheTopBoxWithoutTouchingIt) {
  Surface frame;
  frame.SetColor(4);
  frame.SetLineStyle(LineStyle::kThick);
  frame.DrawRectangle(5, 5, 635, 30);
  const Points red = PixelsIn(frame, 4);
  for (const char* header : kLongHeaders) {
    const Points text = TextPixels(Font::kTriplex, TextDirection::kHorizontal, 1, 210, 5, header);
    ASSERT_FALSE(text.empty());
    const Bounds b = BoundsOf(text);
    // Inside (7..633, 7..28) and not next to the frame either.
    EXPECT_GE(b.left, 210) << header;
    EXPECT_LE(b.right, 632) << header;
    EXPECT_GE(b.top, 8) << header;
    EXPECT_LE(b.bottom, 27) << header;
    for (const auto& p : text) EXPECT_FALSE(red.count(p)) << header;
  }
}

TEST(StrokeFont, HeaderIsReadableAndItsDescendersDropBelowTheLine) {
  const Bounds caps =
      BoundsOf(TextPixels(Font::kTriplex, TextDirection::kHorizontal, 1, 210, 5, "DONNERSTAG"));
  const Bounds with_g =
      BoundsOf(TextPixels(Font::kTriplex, TextDirection::kHorizontal, 1, 210, 5, "Dg"));
  EXPECT_GE(caps.bottom - caps.top + 1, 8) << "capitals at least as tall as the 8 x 8 font's";
  EXPECT_GT(with_g.bottom, caps.bottom);
  EXPECT_EQ(with_g.top, caps.top);
}

TEST(StrokeFont, SizeFourIsLargerThanSizeOne) {
  for (Font font : {Font::kTriplex, Font::kSmall}) {
    const Bounds one = BoundsOf(TextPixels(font, TextDirection::kHorizontal, 1, 10, 10, "Diarix"));
    const Bounds four = BoundsOf(TextPixels(font, TextDirection::kHorizontal, 4, 10, 10, "Diarix"));
    EXPECT_GT(four.right - four.left, one.right - one.left);
    EXPECT_GT(four.bottom - four.top, one.bottom - one.top);
  }
}

TEST(StrokeFont, LettersKeepTheirShapeOnTheTallPixelsOfTheScreen) {
  // A pixel shows 2.4 times as tall as wide, so an "O" about as wide as tall as seen needs
  // about 2.4 times as many pixels across as down.
  const Bounds o = BoundsOf(TextPixels(Font::kTriplex, TextDirection::kHorizontal, 4, 50, 50, "O"));
  const double shown_ratio = (o.right - o.left + 1) / (2.4 * (o.bottom - o.top + 1));
  EXPECT_GT(shown_ratio, 0.7);
  EXPECT_LT(shown_ratio, 1.2);
}

TEST(StrokeFont, TitleScreenTextsFitTheScreenAndStayApart) {
  const Points title =
      TextPixels(Font::kTriplex, TextDirection::kHorizontal, 4, 155, 70, "Diarix  Ver. 3.2.0  ");
  const Points credit = TextPixels(Font::kSmall, TextDirection::kVertical, 4, 630, 148, "x.quorin");
  ASSERT_FALSE(title.empty());
  ASSERT_FALSE(credit.empty());
  const Bounds t = BoundsOf(title);
  const Bounds c = BoundsOf(credit);
  EXPECT_GE(t.left, 155);
  EXPECT_LT(t.right, 640);
  EXPECT_GT(t.top, 70);
  EXPECT_LT(t.bottom, 120);
  EXPECT_LT(t.right + 4, c.left) << "the credit stands clear of the title";
  // The credit stays on the screen.
  EXPECT_GE(c.top, 0);
  EXPECT_LT(c.right, 640);
}

TEST(StrokeFont, VerticalTextReadsUpwardsWithItsLowerEndAtThePoint) {
  const Points whole = TextPixels(Font::kSmall, TextDirection::kVertical, 4, 630, 148, "x.quorin");
  const Points first = TextPixels(Font::kSmall, TextDirection::kVertical, 4, 630, 148, "x");
  const Bounds w = BoundsOf(whole);
  const Bounds f = BoundsOf(first);
  EXPECT_GT(w.bottom - w.top, w.right - w.left) << "it runs up the screen";
  for (const auto& p : first) EXPECT_TRUE(whole.count(p)) << "the first letter is at its start";
  EXPECT_EQ(f.bottom, w.bottom) << "the first letter is the lowest";
  EXPECT_LE(w.right, 630);
  EXPECT_LE(w.bottom, 148);
  EXPECT_GE(w.bottom, 144);
  EXPECT_GE(w.right, 620);
  // A quarter turn anticlockwise: "L" drawn upwards has its foot on the right, the bar of the
  // foot running up from the bottom.
  const Points l = TextPixels(Font::kSmall, TextDirection::kVertical, 4, 300, 100, "L");
  const Bounds lb = BoundsOf(l);
  int on_left_column = 0;
  int on_right_column = 0;
  for (const auto& [x, y] : l) {
    if (x <= lb.left + 1) ++on_left_column;
    if (x >= lb.right - 1) ++on_right_column;
  }
  EXPECT_GT(on_right_column, on_left_column) << "the stem lies along the bottom-up line";
}

TEST(StrokeFont, BytesWithoutAGlyphLeaveASpace) {
  for (Font font : {Font::kTriplex, Font::kSmall}) {
    EXPECT_EQ(StrokeTextLength(font, TextDirection::kHorizontal, 1,
                               "a\x84"
                               "b"),
              StrokeTextLength(font, TextDirection::kHorizontal, 1, "a b"));
    EXPECT_EQ(TextPixels(font, TextDirection::kHorizontal, 1, 10, 10,
                         "a\x84"
                         "b"),
              TextPixels(font, TextDirection::kHorizontal, 1, 10, 10, "a b"));
  }
}

struct TextCase {
  const char* name;
  Font font;
  TextDirection direction;
  int size;
  int x, y;
};

class EraseByRedraw : public testing::TestWithParam<TextCase> {};

// Every printable byte, as a diary line may hold them.
std::string AllPrintable() {
  std::string text;
  for (int b = 32; b < 256; ++b) {
    if (b != 127) text += static_cast<char>(b);
  }
  return text;
}

TEST_P(EraseByRedraw, DrawingAgainInIndexZeroRemovesExactlyTheTextsPixels) {
  const TextCase& c = GetParam();
  // A picture underneath: stripes of colour 4 across the whole screen.
  Surface s;
  s.SetFill(FillPattern::kSolid, 4);
  for (int y = 0; y < Surface::kHeight; y += 3) s.FillBar(0, y, 639, y);
  const std::vector<std::uint8_t> picture = s.Pixels();
  const std::string text = c.direction == TextDirection::kHorizontal && c.font == Font::kBitmap
                               ? AllPrintable().substr(0, 78)
                               : std::string("Donnerstag, 30.12.2100 x.quorin");
  const Points own = TextPixels(c.font, c.direction, c.size, c.x, c.y, text);
  ASSERT_FALSE(own.empty());

  s.SetTextStyle(c.font, c.direction, c.size);
  s.SetColor(14);
  s.DrawText(c.x, c.y, text);
  s.SetColor(0);
  s.DrawText(c.x, c.y, text);
  for (int y = 0; y < Surface::kHeight; ++y) {
    for (int x = 0; x < Surface::kWidth; ++x) {
      const int expected = own.count({x, y}) ? 0 : picture[static_cast<std::size_t>(y * 640 + x)];
      ASSERT_EQ(s.Pixel(x, y), expected) << "at " << x << "," << y;
    }
  }
}

// gtest's output says which text a case draws, not the bytes of a TextCase.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name << " of size " << c.size << " at " << c.x << "," << c.y;
}

INSTANTIATE_TEST_SUITE_P(
    AllFonts, EraseByRedraw,
    testing::Values(
        TextCase{"Bitmap", Font::kBitmap, TextDirection::kHorizontal, 0, 13, 184},
        TextCase{"BitmapVertical", Font::kBitmap, TextDirection::kVertical, 1, 300, 190},
        TextCase{"TriplexHeader", Font::kTriplex, TextDirection::kHorizontal, 1, 10, 5},
        TextCase{"TriplexTitle", Font::kTriplex, TextDirection::kHorizontal, 4, 3, 70},
        TextCase{"SmallVertical", Font::kSmall, TextDirection::kVertical, 4, 630, 199},
        TextCase{"SmallHorizontal", Font::kSmall, TextDirection::kHorizontal, 1, 0, 150},
        TextCase{"TriplexVertical", Font::kTriplex, TextDirection::kVertical, 1, 40, 190}),
    [](const testing::TestParamInfo<TextCase>& param) { return std::string(param.param.name); });

// A picture of both fonts and the palette for a person to look at, in the 4:3 shape the screen
// had (1280 x 960): console_fonts.png in the build folder.
TEST(FontSheet, IsWrittenForAPersonToLookAt) {
  Surface s;
  s.SetBackground(kBlue);
  for (int b = 0; b < 256; ++b) {
    s.SetColor(b < 128 ? kYellow : kLightGreen);
    const char byte = static_cast<char>(b);
    s.DrawText(8 + (b % 32) * 10, 4 + (b / 32) * 10, std::string_view(&byte, 1));
  }
  s.SetColor(kRed);
  s.SetLineStyle(LineStyle::kThick);
  s.DrawRectangle(5, 90, 635, 115);
  s.SetColor(kYellow);
  s.SetTextStyle(Font::kTriplex, TextDirection::kHorizontal, 1);
  s.DrawText(210, 90, "Donnerstag, 30.12.2100");
  s.SetColor(kRed);
  s.SetTextStyle(Font::kTriplex, TextDirection::kHorizontal, 4);
  s.DrawText(155, 120, "Diarix  Ver. 3.2.0  ");
  s.SetTextStyle(Font::kSmall, TextDirection::kVertical, 4);
  s.DrawText(630, 198, "x.quorin");
  s.SetTextStyle(Font::kSmall, TextDirection::kHorizontal, 1);
  s.SetColor(15);
  s.DrawText(340, 4, "Simplex: The quick brown fox");
  for (int colour = 0; colour < 16; ++colour) {
    s.SetFill(FillPattern::kSolid, colour);
    s.FillBar(10 + colour * 20, 160, 27 + colour * 20, 190);
  }
  // The build folder when the test run names it, else the folder the test runs in (CTest runs
  // it in the build folder's tests/).
  const char* dir = std::getenv("DIARIX_BINARY_DIR");
  const std::string path = std::string(dir != nullptr ? dir : ".") + "/console_fonts.png";
  constexpr int kWidth = 1280;
  constexpr int kHeight = 960;
  std::vector<std::uint32_t> rgb;
  rgb.reserve(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) rgb.push_back(s.Rgb(s.Pixel(x / 2, y * 200 / kHeight)));
  }
  ASSERT_TRUE(WriteRgbPng(path, kWidth, kHeight, rgb)) << path;
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  std::cout << "font sheet: " << path << "\n";
}

}  // namespace
}  // namespace console
