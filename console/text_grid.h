// SPDX-License-Identifier: MIT
#pragma once
// The 80 x 25 DOS text screen held in memory: a character and a colour per cell, the cursor and
// the current colour. Both terminal modes keep one (the screen mode draws it with ncurses, the
// plain mode turns its rows into lines), and so does the tests' scripted console, so that what
// zefra's tests read is what a terminal shows.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

class TextGrid {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  struct Cell {
    std::uint8_t byte = ' ';
    std::uint8_t colour = 7;
  };

  TextGrid();

  void Clear();                          // blanks in the current colour, cursor at (1, 1)
  void MoveCursor(int column, int row);  // 1-based; outside the screen nothing happens
  // From the cursor on; past column 80 the text goes on in the next row, and below row 25 the
  // screen scrolls up, as the PC's text output does.
  void Write(std::string_view bytes);
  void LineEnd();
  void SetColour(int colour);

  const Cell& At(int column, int row) const;
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  int Colour() const { return colour_; }

  // What a viewer sees in a row: cells in colour 0 (black on black) read as blanks; trailing
  // blanks dropped.
  std::string VisibleRow(int row) const;

  // Rows written since the last TakeChangedRows, in order, and forgets them.
  std::array<bool, kRows> TakeChangedRows();

 private:
  void NextRow();
  Cell& CellAt(int column, int row);

  std::array<Cell, kColumns * kRows> cells_{};
  std::array<bool, kRows> changed_{};
  int column_ = 1;
  int row_ = 1;
  std::uint8_t colour_ = 7;
};

}  // namespace console
