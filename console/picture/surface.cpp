// SPDX-License-Identifier: MIT
#include "console/picture/surface.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "console/picture/bitmap_font.h"
#include "console/picture/stroke_font.h"

namespace console {
namespace {

// The standard 16-colour palette of the PC (CGA/EGA/VGA text and 16-colour graphics modes).
constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

int ColourIndex(int colour) {
  return colour & 0x0F;
}

}  // namespace

Surface::Surface() : pixels_(static_cast<std::size_t>(kWidth * kHeight), 0) {}

void Surface::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  current_x_ = 0;
  current_y_ = 0;
  ++generation_;
}

void Surface::SetBackground(int colour) {
  if (ColourIndex(colour) == background_) return;
  background_ = ColourIndex(colour);
  ++generation_;
}

void Surface::SetColor(int colour) {
  colour_ = ColourIndex(colour);
}

void Surface::SetLineStyle(LineStyle style) {
  line_style_ = style;
}

void Surface::Plot(int x, int y) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  std::uint8_t& pixel = pixels_[static_cast<std::size_t>(y * kWidth + x)];
  const auto value = static_cast<std::uint8_t>(colour_);
  if (pixel == value) return;
  pixel = value;
  ++generation_;
}

// Bresenham's line: integer steps only, so the same line always covers the same pixels. A thick
// line adds the pixels on either side across its main direction (above and below a flat line,
// left and right of a steep one): 3 pixels wide, centred.
void Surface::DrawLine(int x1, int y1, int x2, int y2) {
  const bool thick = line_style_ == LineStyle::kThick;
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int step_x = x1 < x2 ? 1 : -1;
  const int step_y = y1 < y2 ? 1 : -1;
  const bool flat = dx >= -dy;
  int error = dx + dy;
  int x = x1;
  int y = y1;
  while (true) {
    Plot(x, y);
    if (thick) {
      if (flat) {
        Plot(x, y - 1);
        Plot(x, y + 1);
      } else {
        Plot(x - 1, y);
        Plot(x + 1, y);
      }
    }
    if (x == x2 && y == y2) break;
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x += step_x;
    }
    if (doubled <= dx) {
      error += dx;
      y += step_y;
    }
  }
}

void Surface::DrawRectangle(int x1, int y1, int x2, int y2) {
  DrawLine(x1, y1, x2, y1);
  DrawLine(x2, y1, x2, y2);
  DrawLine(x2, y2, x1, y2);
  DrawLine(x1, y2, x1, y1);
}

void Surface::SetFill(FillPattern /*pattern: solid is the only one*/, int colour) {
  fill_colour_ = ColourIndex(colour);
}

void Surface::FillBar(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int line_colour = colour_;
  colour_ = fill_colour_;
  for (int y = std::max(y1, 0); y <= std::min(y2, kHeight - 1); ++y) {
    for (int x = std::max(x1, 0); x <= std::min(x2, kWidth - 1); ++x) Plot(x, y);
  }
  colour_ = line_colour;
}

void Surface::SetTextStyle(Font font, TextDirection direction, int size) {
  font_ = font;
  direction_ = direction;
  text_size_ = size;
}

void Surface::DrawText(int x, int y, std::string_view bytes) {
  if (font_ != Font::kBitmap) {
    // Text strokes are always one pixel wide, whatever the line style.
    const LineStyle line_style = line_style_;
    line_style_ = LineStyle::kNormal;
    for (const StrokeSegment& s : StrokeTextSegments(font_, direction_, text_size_, x, y, bytes)) {
      DrawLine(s.x1, s.y1, s.x2, s.y2);
    }
    line_style_ = line_style;
    return;
  }
  // Sizes 0 and 1 give 8 x 8 cells; larger sizes repeat each pixel size x size times.
  const int scale = std::max(text_size_, 1);
  const int cell = kBitmapCellSize * scale;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    const int offset = static_cast<int>(i) * cell;
    for (int row = 0; row < kBitmapCellSize; ++row) {
      for (int column = 0; column < kBitmapCellSize; ++column) {
        if (!BitmapGlyphPixel(byte, column, row)) continue;
        for (int sy = 0; sy < scale; ++sy) {
          for (int sx = 0; sx < scale; ++sx) {
            const int gx = column * scale + sx;
            const int gy = row * scale + sy;
            if (direction_ == TextDirection::kHorizontal) {
              Plot(x + offset + gx, y + gy);
            } else {
              // A quarter turn anticlockwise about the bottom-left corner of the first cell
              // at (x, y): reading upwards, the tops of the glyphs to the left.
              Plot(x - cell + gy, y - 1 - offset - gx);
            }
          }
        }
      }
    }
  }
}

void Surface::MoveTo(int x, int y) {
  current_x_ = x;
  current_y_ = y;
}

std::uint8_t Surface::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
  return pixels_[static_cast<std::size_t>(y * kWidth + x)];
}

std::uint32_t Surface::Rgb(int index) const {
  const int shown = ColourIndex(index) == 0 ? background_ : ColourIndex(index);
  return kPalette[static_cast<std::size_t>(shown)];
}

}  // namespace console
