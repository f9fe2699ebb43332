// SPDX-License-Identifier: MIT
#pragma once
// Reads a 640 x 200 picture back as 80 x 25 character cells, from its pixels alone: what a
// terminal ought to show for it. A cell's character is the 8 x 8 glyph of one colour found
// whole (and nothing else of that colour) at a corner nearest to the cell; the edit cursor's
// block over a character counts as that character; a cell without a glyph shows the lines that
// leave it through its edges as box drawing. Stroke-font text has no reading: callers leave out
// its cells.

#include <array>
#include <cstdint>
#include <vector>

#include "console/cell_picture.h"
#include "console/picture/surface.h"

namespace console {

class PictureCells {
 public:
  explicit PictureCells(const Surface& surface);

  // Every reading the pixels allow (more than one where glyphs of two colours share the cell
  // without covering each other); never empty.
  std::vector<CellPicture::Shown> At(int column, int row) const;

 private:
  bool Set(int x, int y) const;  // any colour but 0, and no glyph's
  std::uint64_t Mask(int colour, int x, int y) const;
  bool RunsOn(int colour, std::uint64_t mask, int x, int y) const;
  void FindGlyph(int colour, int x, int y);

  // Per colour, one bit a pixel, rows of kWords words with kPad blank pixels around.
  static constexpr int kPad = 8;
  static constexpr int kWords = (Surface::kWidth + 2 * kPad + 63) / 64;
  static constexpr int kPaddedHeight = Surface::kHeight + 2 * kPad;

  const Surface& surface_;
  std::vector<int> colours_;  // the colours other than 0 that the picture holds
  std::array<std::vector<std::uint64_t>, 16> bits_;
  std::vector<bool> text_pixels_;                          // pixels of the glyphs found
  std::vector<std::vector<CellPicture::Shown>> readings_;  // the glyphs found, by cell
};

}  // namespace console
