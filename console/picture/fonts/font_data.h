// SPDX-License-Identifier: MIT
#pragma once
// The fonts' data, generated at build time from the Debian font files (see CMakeLists.txt in
// console/): the 8 x 8 glyphs of code page 437 and the stroked Hershey fonts.

#include <array>
#include <cstdint>

namespace console::font_data {

// Row 0 first; the most significant bit is the leftmost pixel.
using BitmapGlyphRows = std::array<std::uint8_t, 8>;
extern const std::array<BitmapGlyphRows, 256> kBitmapGlyphs;

// A Hershey glyph: its left and right side bearings and its strokes as (x, y) pairs in font
// units (y downwards, 0 at the middle of the cell); kPenUp between two strokes.
inline constexpr std::int8_t kPenUp = -128;
struct StrokeGlyph {
  std::int8_t left;
  std::int8_t right;
  std::uint16_t first;  // index of its first pair in the font's coordinates
  std::uint16_t pairs;
};
struct StrokeFontData {
  const StrokeGlyph* glyphs;  // for the characters 32 to 127
  int glyph_count;
  const std::int8_t* coordinates;
};
extern const StrokeFontData kTriplex;
extern const StrokeFontData kSmall;

}  // namespace console::font_data
