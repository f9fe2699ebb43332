// SPDX-License-Identifier: MIT
#include "console/text_grid.h"

#include <algorithm>

namespace console {

// Keeps the text screen as one flat array of cells and writes bytes at a cursor. Write and LineEnd
// both go down through NextRow, which scrolls once the last row is reached. Write also flags the
// rows it touches until TakeChangedRows hands the flags over.
TextGrid::TextGrid() {
  Clear();
}

void TextGrid::Clear() {
  cells_.fill(Cell{' ', colour_});
  column_ = 1;
  row_ = 1;
}

void TextGrid::MoveCursor(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  column_ = column;
  row_ = row;
}

void TextGrid::Write(std::string_view bytes) {
  for (const char c : bytes) {
    // The wrap waits for the next byte: after one in column 80 the cursor stands at 81, so a
    // LineEnd goes down one row, not two.
    if (column_ > kColumns) {
      column_ = 1;
      NextRow();
    }
    CellAt(column_, row_) = Cell{static_cast<std::uint8_t>(c), colour_};
    changed_[static_cast<std::size_t>(row_ - 1)] = true;
    ++column_;
  }
}

void TextGrid::LineEnd() {
  column_ = 1;
  NextRow();
}

void TextGrid::SetColour(int colour) {
  colour_ = static_cast<std::uint8_t>(colour & 0x0f);
}

const TextGrid::Cell& TextGrid::At(int column, int row) const {
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
}

TextGrid::Cell& TextGrid::CellAt(int column, int row) {
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
}

void TextGrid::NextRow() {
  if (row_ < kRows) {
    ++row_;
    return;
  }
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', colour_});
  // The flags move up with their rows, so a row not yet taken stays marked.
  std::copy(changed_.begin() + 1, changed_.end(), changed_.begin());
  changed_.back() = false;
}

std::string TextGrid::VisibleRow(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    const Cell& cell = At(column, row);
    text += (cell.colour == 0) ? ' ' : static_cast<char>(cell.byte);
  }
  // In a blank row find_last_not_of gives npos, and npos + 1 is 0: nothing is left.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::array<bool, TextGrid::kRows> TextGrid::TakeChangedRows() {
  std::array<bool, kRows> rows = changed_;
  changed_.fill(false);
  return rows;
}

}  // namespace console
