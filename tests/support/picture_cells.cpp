// SPDX-License-Identifier: MIT
#include "tests/support/picture_cells.h"

#include <array>
#include <map>

#include "basics/code_page_437.h"
#include "console/picture/bitmap_font.h"

namespace console {
namespace {

std::uint64_t GlyphMask(std::uint8_t byte) {
  std::uint64_t mask = 0;
  for (int row = 0; row < 8; ++row)
    mask |= static_cast<std::uint64_t>(BitmapGlyph(byte)[static_cast<std::size_t>(row)])
            << (8 * row);
  return mask;
}

// Glyph bitmaps to the bytes that have them (a few glyphs look alike).
const std::multimap<std::uint64_t, std::uint8_t>& GlyphsByMask() {
  static const auto glyphs = [] {
    std::multimap<std::uint64_t, std::uint8_t> map;
    for (int byte = 0; byte < 256; ++byte) {
      const std::uint64_t mask = GlyphMask(static_cast<std::uint8_t>(byte));
      if (mask != 0) map.emplace(mask, static_cast<std::uint8_t>(byte));
    }
    return map;
  }();
  return glyphs;
}

constexpr std::uint64_t kLeftColumn = 0x8080808080808080ULL;  // bit 7 of each row: pixel column 0

}  // namespace

PictureCells::PictureCells(const Surface& surface) : surface_(surface) {
  std::array<bool, 16> present{};
  for (const std::uint8_t pixel : surface.Pixels()) present[pixel & 15u] = true;
  for (int colour = 1; colour < 16; ++colour) {
    if (!present[static_cast<std::size_t>(colour)]) continue;
    colours_.push_back(colour);
    auto& bits = bits_[static_cast<std::size_t>(colour)];
    bits.assign(static_cast<std::size_t>(kPaddedHeight * kWords), 0);
    for (int y = 0; y < Surface::kHeight; ++y) {
      for (int x = 0; x < Surface::kWidth; ++x) {
        if (surface.Pixel(x, y) != colour) continue;
        const int at = x + kPad;
        bits[static_cast<std::size_t>((y + kPad) * kWords + at / 64)] |= 1ULL << (63 - at % 64);
      }
    }
  }
  text_pixels_.assign(static_cast<std::size_t>(Surface::kWidth * Surface::kHeight), false);
  readings_.resize(static_cast<std::size_t>(CellPicture::kColumns * CellPicture::kRows));
  for (const int colour : colours_) {
    for (int y = -4; y < Surface::kHeight; ++y) {
      for (int x = -4; x < Surface::kWidth; ++x) FindGlyph(colour, x, y);
    }
  }
}

// A glyph of `colour` whose window has its top-left corner at (x, y): its reading goes to the
// nearest cell and its pixels are text, not lines.
void PictureCells::FindGlyph(int colour, int x, int y) {
  const std::uint64_t mask = Mask(colour, x, y);
  if (mask == 0 || RunsOn(colour, mask, x, y)) return;
  std::vector<CellPicture::Shown> found;
  const auto [first, last] = GlyphsByMask().equal_range(mask);
  for (auto it = first; it != last; ++it) {
    CellPicture::Shown shown;
    shown.character = basics::Cp437ToUnicode(it->second);
    shown.foreground = colour;
    shown.edit_cursor = it->second == kEditCursorGlyph;
    found.push_back(shown);
  }
  // The cursor's block over a character: the rest is that character, perhaps without its
  // leftmost pixel column, which erasing the cell before took.
  const std::uint64_t cursor = GlyphMask(kEditCursorGlyph);
  if ((mask & cursor) == cursor && mask != cursor) {
    const std::uint64_t rest = mask & ~cursor;
    for (int byte = 1; byte < 256; ++byte) {
      const std::uint64_t wanted = GlyphMask(static_cast<std::uint8_t>(byte)) & ~cursor;
      if (wanted == 0 || (rest != wanted && rest != (wanted & ~kLeftColumn))) continue;
      CellPicture::Shown shown;
      shown.character = basics::Cp437ToUnicode(static_cast<std::uint8_t>(byte));
      shown.foreground = colour;
      shown.edit_cursor = true;
      found.push_back(shown);
    }
  }
  if (found.empty()) return;
  const int column = (x + 4 + 8) / 8 - 1;
  const int row = (y + 4 + 8) / 8 - 1;
  if (column >= 0 && column < CellPicture::kColumns && row >= 0 && row < CellPicture::kRows) {
    auto& cell = readings_[static_cast<std::size_t>(row * CellPicture::kColumns + column)];
    cell.insert(cell.end(), found.begin(), found.end());
  }
  for (int i = 0; i < 64; ++i) {
    if (((mask >> (8 * (i / 8))) & (0x80u >> (i % 8))) == 0) continue;
    const int px = x + i % 8;
    const int py = y + i / 8;
    if (px >= 0 && px < Surface::kWidth && py >= 0 && py < Surface::kHeight)
      text_pixels_[static_cast<std::size_t>(py * Surface::kWidth + px)] = true;
  }
}

// A line seen through a window is no glyph (no underscore, no bar): the colour goes on across
// its left or right edge, or across both its top and its bottom. A glyph may touch a rule on
// one side (the descender of "Betrag" touches the rule below it).
bool PictureCells::RunsOn(int colour, std::uint64_t mask, int x, int y) const {
  bool top = false;
  bool bottom = false;
  for (int i = 0; i < 8; ++i) {
    const auto bit = [&](int column, int row) {
      return ((mask >> (8 * row)) & (0x80u >> column)) != 0;
    };
    if (bit(0, i) && surface_.Pixel(x - 1, y + i) == colour) return true;
    if (bit(7, i) && surface_.Pixel(x + 8, y + i) == colour) return true;
    top = top || (bit(i, 0) && surface_.Pixel(x + i, y - 1) == colour);
    bottom = bottom || (bit(i, 7) && surface_.Pixel(x + i, y + 8) == colour);
  }
  return top && bottom;
}

bool PictureCells::Set(int x, int y) const {
  if (x < 0 || x >= Surface::kWidth || y < 0 || y >= Surface::kHeight) return false;
  return surface_.Pixel(x, y) != 0 &&
         !text_pixels_[static_cast<std::size_t>(y * Surface::kWidth + x)];
}

std::uint64_t PictureCells::Mask(int colour, int x, int y) const {
  const auto& bits = bits_[static_cast<std::size_t>(colour)];
  const int at = x + kPad;
  const int word = at / 64;
  const int shift = at % 64;
  std::uint64_t mask = 0;
  for (int row = 0; row < 8; ++row) {
    const std::size_t line = static_cast<std::size_t>((y + row + kPad) * kWords);
    std::uint64_t eight = bits[line + static_cast<std::size_t>(word)] << shift;
    if (shift > 56) eight |= bits[line + static_cast<std::size_t>(word) + 1] >> (64 - shift);
    mask |= (eight >> 56) << (8 * row);
  }
  return mask;
}

std::vector<CellPicture::Shown> PictureCells::At(int column, int row) const {
  const auto& readings = readings_[static_cast<std::size_t>(row * CellPicture::kColumns + column)];
  if (!readings.empty()) return readings;
  const int x0 = column * 8;
  const int y0 = row * 8;

  // Lines: where the pixels of the cell go on into the next cell.
  CellPicture::Cell lines;
  for (int i = 0; i < 8; ++i) {
    const bool up = Set(x0 + i, y0) && Set(x0 + i, y0 - 1);
    const bool down = Set(x0 + i, y0 + 7) && Set(x0 + i, y0 + 8);
    const bool left = Set(x0, y0 + i) && Set(x0 - 1, y0 + i);
    const bool right = Set(x0 + 7, y0 + i) && Set(x0 + 8, y0 + i);
    bool whole_column = true;
    bool whole_row = true;
    for (int j = 0; j < 8; ++j) {
      whole_column = whole_column && Set(x0 + i, y0 + j);
      whole_row = whole_row && Set(x0 + j, y0 + i);
    }
    if (up) lines.arms |= CellPicture::kUp;
    if (down) lines.arms |= CellPicture::kDown;
    if (left) lines.arms |= CellPicture::kLeft;
    if (right) lines.arms |= CellPicture::kRight;
    if (up || down || whole_column) lines.columns |= static_cast<std::uint8_t>(1u << i);
    if (left || right || whole_row) lines.rows |= static_cast<std::uint8_t>(1u << i);
  }
  CellPicture::Shown shown;
  shown.character = BoxCharacter(lines);
  if (shown.character != U' ') {
    for (int j = 0; j < 64 && shown.foreground == 7; ++j) {
      const int pixel = surface_.Pixel(x0 + j % 8, y0 + j / 8);
      if (pixel != 0) shown.foreground = pixel;
    }
  } else {
    shown.foreground = 0;
  }
  return {shown};
}

}  // namespace console
