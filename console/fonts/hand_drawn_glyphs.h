#pragma once
// Glyphs of code page 437 that the console font lacks, drawn here in its style (strokes two
// pixels wide where it uses them). Rows from the top, the most significant bit leftmost.
// Byte 169 (the reversed not sign) is not here: it is the mirror image of the font's byte 170.

#include <array>
#include <cstdint>

namespace console::font_data {

struct HandDrawnGlyph {
  std::uint8_t byte;
  std::array<std::uint8_t, 8> rows;
};

inline constexpr std::array<HandDrawnGlyph, 6> kHandDrawnGlyphs = {{
    {16, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}},   // right-pointing triangle
    {17, {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00}},   // left-pointing triangle
    {158, {0xE0, 0x90, 0x94, 0xEE, 0x84, 0x84, 0x83, 0x00}},  // peseta sign "Pt"
    {236, {0x00, 0x00, 0x6C, 0x92, 0x92, 0x6C, 0x00, 0x00}},  // infinity
    {239, {0x00, 0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00}},  // intersection
    {240, {0x00, 0xFC, 0x00, 0xFC, 0x00, 0xFC, 0x00, 0x00}},  // identical to
}};

inline constexpr std::uint8_t kMirroredByte = 169;  // reversed not sign
inline constexpr std::uint8_t kMirrorSource = 170;  // not sign

}  // namespace console::font_data
