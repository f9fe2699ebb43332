// SPDX-License-Identifier: MIT
#include "console/picture/stroke_font.h"

#include <cmath>
#include <cstdint>

#include "console/picture/fonts/font_data.h"

namespace console {
namespace {

// The cell spans these font units vertically: room above the capitals (at -12) and the tallest
// signs (-16), and below the descenders (+16).
constexpr int kCellTopUnit = -28;
// With the top at -28 the cell is 48 units tall: at size 1 that is 48 / 2.4 = 20 pixels for
// horizontal text.
constexpr int kCellBottomUnit = 20;
constexpr double kPixelAspect = 2.4;  // shown height / shown width of a pixel

const font_data::StrokeFontData& FontData(Font font) {
  return font == Font::kTriplex ? font_data::kTriplex : font_data::kSmall;
}

// Glyphs are stored from the space (32) on, so 'A' (65) is entry 33. Null for bytes outside 32 to
// 126 or past the font's last glyph.
const font_data::StrokeGlyph* GlyphOf(const font_data::StrokeFontData& data, char c) {
  const int byte = static_cast<unsigned char>(c);
  if (byte < 32 || byte > 126 || byte - 32 >= data.glyph_count) return nullptr;
  return &data.glyphs[byte - 32];
}

// A byte without a glyph is as wide as a space, so the font must have a glyph for the space.
int Advance(const font_data::StrokeFontData& data, char c) {
  const font_data::StrokeGlyph* glyph = GlyphOf(data, c);
  if (glyph == nullptr) glyph = GlyphOf(data, ' ');
  return glyph->right - glyph->left;
}

int Round(double value) {
  return static_cast<int>(std::lround(value));
}

}  // namespace

// Sizes below 1 count as 1, which gives 1.0; each further size adds a twelfth, so 13 gives 2.0.
double StrokeScaleX(int size) {
  return (11.0 + (size < 1 ? 1 : size)) / 12.0;
}

// The pen stays in font units and each point is scaled from the text's start, so rounding errors
// do not add up from glyph to glyph.
std::vector<StrokeSegment> StrokeTextSegments(Font font, TextDirection direction, int size, int x,
                                              int y, std::string_view bytes) {
  const font_data::StrokeFontData& data = FontData(font);
  const double scale_x = StrokeScaleX(size);
  const double scale_y = scale_x / kPixelAspect;
  // (along, across): font units along the writing direction from the text's start, and across
  // it from the cell top downwards.
  auto to_pixel = [&](int along, int across, int& px, int& py) {
    if (direction == TextDirection::kHorizontal) {
      px = x + Round(along * scale_x);
      py = y + Round((across - kCellTopUnit) * scale_y);
    } else {
      // Vertical text runs up the screen with its cell bottom at x: at size 1 the cell top lands
      // 48 pixels to the left.
      px = x - Round((kCellBottomUnit - across) * scale_x);
      py = y - Round(along * scale_y);
    }
  };

  std::vector<StrokeSegment> segments;
  int pen = 0;
  for (char c : bytes) {
    const font_data::StrokeGlyph* glyph = GlyphOf(data, c);
    if (glyph == nullptr) {
      pen += Advance(data, ' ');
      continue;
    }
    bool have_previous = false;
    int last_x = 0;
    int last_y = 0;
    for (int i = 0; i < glyph->pairs; ++i) {
      const std::int8_t gx = data.coordinates[2 * (glyph->first + i)];
      const std::int8_t gy = data.coordinates[2 * (glyph->first + i) + 1];
      // A pen-up entry only breaks the line; the next point starts a new one and draws nothing by
      // itself.
      if (gx == font_data::kPenUp) {
        have_previous = false;
        continue;
      }
      int px = 0;
      int py = 0;
      to_pixel(pen + gx - glyph->left, gy, px, py);
      if (have_previous) segments.push_back({last_x, last_y, px, py});
      last_x = px;
      last_y = py;
      have_previous = true;
    }
    pen += glyph->right - glyph->left;
  }
  return segments;
}

// Sums the same advances as StrokeTextSegments and rounds once: 100 units at size 1 are 100 pixels
// across, or 42 upwards.
int StrokeTextLength(Font font, TextDirection direction, int size, std::string_view bytes) {
  const font_data::StrokeFontData& data = FontData(font);
  int units = 0;
  for (char c : bytes) units += Advance(data, c);
  const double scale_x = StrokeScaleX(size);
  return Round(units *
               (direction == TextDirection::kHorizontal ? scale_x : scale_x / kPixelAspect));
}

}  // namespace console
