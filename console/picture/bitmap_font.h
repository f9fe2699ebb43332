// SPDX-License-Identifier: MIT
#pragma once
// The 8 x 8 font of code page 437: all 256 glyphs of the PC's screen font, compiled in.

#include <array>
#include <cstdint>

namespace console {

inline constexpr int kBitmapCellSize = 8;

// Row 0 is the top; the most significant bit of a row is its leftmost pixel.
const std::array<std::uint8_t, 8>& BitmapGlyph(std::uint8_t byte);

inline bool BitmapGlyphPixel(std::uint8_t byte, int column, int row) {
  return (BitmapGlyph(byte)[static_cast<std::size_t>(row)] >> (7 - column)) & 1u;
}

}  // namespace console
