// SPDX-License-Identifier: MIT
// Reading bitmap-font text back from the screen, as the diary's tests do.

#include <gtest/gtest.h>

#include "tests/support/scripted_console.h"

namespace console {
namespace {

TEST(BitmapTextAt, EveryByteReadsBackAsItself) {
  // Drawn off the cell grid and over a bar of another colour, which does not disturb reading.
  for (int b = 1; b < 256; ++b) {
    Surface s;
    s.SetFill(FillPattern::kSolid, kRed);
    s.FillBar(0, 0, 100, 20);
    s.SetColor(kLightGreen);
    const std::string text(1, static_cast<char>(b));
    s.DrawText(3, 5, text);
    const std::string expected = b == 32 || b == 255 ? " " : text;  // blank glyphs read ' '
    EXPECT_EQ(BitmapTextAt(s, 3, 5, kLightGreen, 1), expected) << "byte " << b;
  }
}

TEST(BitmapTextAt, ReadsWhatTheUserSeesInThatColour) {
  Surface s;
  s.SetColor(kYellow);
  s.DrawText(13, 184, "F1:Datum \xFA F2:Total");
  s.SetColor(kLightGreen);
  s.DrawText(25, 56,
             "Zahnarzt 9\x84"
             "0 Uhr");
  EXPECT_EQ(BitmapTextAt(s, 13, 184, kYellow, 19), "F1:Datum \xFA F2:Total");
  EXPECT_EQ(BitmapTextAt(s, 25, 56, kLightGreen, 20),
            "Zahnarzt 9\x84"
            "0 Uhr    ");
  EXPECT_EQ(BitmapTextAt(s, 25, 56, kYellow, 4), "    ") << "other colours read as blanks";
  EXPECT_EQ(BitmapTextAt(s, 25, 56, kLightGreen, 0), "");
}

TEST(BitmapTextAt, ErasedTextReadsBlank) {
  Surface s;
  s.SetColor(kLightGreen);
  s.DrawText(25, 64, "Einkauf");
  s.SetColor(kBlack);
  s.DrawText(25, 64, "Einkauf");
  EXPECT_EQ(BitmapTextAt(s, 25, 64, kLightGreen, 7), "       ");
}

TEST(BitmapTextAt, CellsThatMatchNoGlyphReadAsZero) {
  Surface s;
  s.SetColor(kLightGreen);
  s.DrawText(25, 56, "AB");
  // One extra pixel in the first cell, and text read from the wrong position.
  s.SetColor(kLightGreen);
  s.DrawLine(32, 63, 32, 63);
  EXPECT_EQ(BitmapTextAt(s, 25, 56, kLightGreen, 2), std::string("\0B", 2));
  EXPECT_NE(BitmapTextAt(s, 26, 56, kLightGreen, 2).substr(1), "B");
  // Two texts overlapping in one cell make a shape that is neither.
  Surface t;
  t.SetColor(kYellow);
  t.DrawText(0, 0, "I");
  t.DrawText(0, 0, "-");
  EXPECT_EQ(BitmapTextAt(t, 0, 0, kYellow, 1), std::string(1, '\0'));
}

TEST(BitmapTextAt, CellsBeyondTheScreenReadBlank) {
  Surface s;
  s.SetColor(kYellow);
  s.DrawText(624, 192, "OK");
  EXPECT_EQ(BitmapTextAt(s, 624, 192, kYellow, 4), "OK  ");
  EXPECT_EQ(BitmapTextAt(s, -16, -8, kYellow, 2), "  ");
}

}  // namespace
}  // namespace console
