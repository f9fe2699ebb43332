// SPDX-License-Identifier: MIT
#pragma once
// The 640 x 200 screen as 80 x 25 character cells, each 8 x 8 pixels: what a text terminal can
// show of the diary's drawing operations. Bitmap-font text becomes its characters in the cell
// nearest to each glyph's top-left corner; lines become box-drawing arms; filled bars become
// cells in their colour; stroke-font text becomes its words, centred in the box it stands in.
// As on the pixel surface nothing is cleared by drawing: text drawn again in colour 0 takes
// exactly that text away. The cells changed since the last look are remembered, so a terminal
// redraws only those.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/graphics.h"

namespace console {

class CellPicture {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr std::uint8_t kUp = 1, kDown = 2, kLeft = 4, kRight = 8;

  struct Cell {
    std::uint8_t glyph = 0;  // code page 437; 0 for none
    std::uint8_t colour = 0;
    // The glyph the top one was drawn over, as the edit cursor's block stands over a character.
    std::uint8_t under = 0;
    std::uint8_t under_colour = 0;
    std::uint8_t arms = 0;     // kUp | kDown | kLeft | kRight: where lines leave the cell
    std::uint8_t columns = 0;  // pixel columns (bit 0 leftmost) of vertical lines in the cell
    std::uint8_t rows = 0;     // pixel rows (bit 0 top) of horizontal lines in the cell
    std::uint8_t line_colour = 0;
    std::uint8_t ground = 0;  // colour of a bar that covers the cell; 0 the background
    bool stroke = false;      // a character of stroke-font text (shown bright)
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  // What a terminal shows in a cell.
  struct Shown {
    char32_t character = U' ';
    int foreground = 7;
    int ground = 0;
    bool bright = false;       // stroke-font text
    bool edit_cursor = false;  // the edit cursor's block stands here (over `character`)
    friend bool operator==(const Shown&, const Shown&) = default;
  };

  CellPicture();

  void Clear();
  void SetBackground(int colour);
  void SetColor(int colour);
  void SetLineStyle(LineStyle style);
  void DrawLine(int x1, int y1, int x2, int y2);
  void DrawRectangle(int x1, int y1, int x2, int y2);
  void SetFill(FillPattern pattern, int colour);
  void FillBar(int x1, int y1, int x2, int y2);
  void SetTextStyle(Font font, TextDirection direction, int size);
  void DrawText(int x, int y, std::string_view bytes);

  // The colour index 0 shows.
  int Background() const { return background_; }
  const Cell& At(int column, int row) const;  // 0-based
  Shown ShownAt(int column, int row) const;
  // Where the edit cursor's block stands, when it is on the screen.
  bool FindEditCursor(int& column, int& row) const;

  // Whether the cells changed since the last TakeChanged: every cell after a change of the
  // background colour.
  bool AnyChanged() const { return any_changed_; }
  std::vector<bool> TakeChanged();

 private:
  Cell& CellAt(int column, int row);
  void Touch(int column, int row);
  void PutGlyph(int column, int row, std::uint8_t glyph, bool stroke);
  void Line(int x1, int y1, int x2, int y2);

  std::array<Cell, kColumns * kRows> cells_{};
  std::vector<bool> changed_;
  bool any_changed_ = true;
  struct Box {
    int x1, y1, x2, y2;
  };
  std::vector<Box> boxes_;  // rectangles drawn since the last Clear: stroke text centres in one
  int background_ = kBlack;
  int colour_ = 15;
  int fill_colour_ = 15;
  LineStyle line_style_ = LineStyle::kNormal;
  Font font_ = Font::kBitmap;
  TextDirection direction_ = TextDirection::kHorizontal;
  int text_size_ = 0;
};

// The glyph of the edit cursor: a block in the lower half of the cell.
inline constexpr std::uint8_t kEditCursorGlyph = 22;

// The box-drawing character of a cell's lines (U+2500 block), or U' ' without lines.
char32_t BoxCharacter(const CellPicture::Cell& cell);

}  // namespace console
