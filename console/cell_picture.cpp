// SPDX-License-Identifier: MIT
#include "console/cell_picture.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "basics/code_page_437.h"
#include "console/picture/bitmap_font.h"
#include "console/picture/stroke_font.h"

namespace console {
namespace {

constexpr int kCell = kBitmapCellSize;

int FloorDiv(int value, int divisor) {
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// The cell nearest to a glyph's top-left corner at x (or y): texts of the diary stand a few
// pixels off the grid, and each belongs to the cell it mostly covers.
int NearestCell(int pixel) {
  return FloorDiv(pixel + kCell / 2, kCell);
}

bool EmptyGlyph(std::uint8_t byte) {
  for (const std::uint8_t row : BitmapGlyph(byte)) {
    if (row != 0) return false;
  }
  return true;
}

// Separate runs of set bits: two lines side by side in a cell make a double rule.
int Runs(std::uint8_t bits) {
  return std::popcount(static_cast<std::uint8_t>(bits & ~(bits << 1)));
}

// Pixel lines of a line `width` pixels wide centred on `centre`, as bits of the cell `cell`.
std::uint8_t BitsInCell(int centre, int width, int cell) {
  std::uint8_t bits = 0;
  for (int p = centre - width / 2; p <= centre + width / 2; ++p) {
    if (FloorDiv(p, kCell) == cell) bits |= static_cast<std::uint8_t>(1u << (p - cell * kCell));
  }
  return bits;
}

// Box-drawing characters by arms: bit 0 up, 1 down, 2 left, 3 right.
constexpr char32_t kSingle[16] = {U' ',      U'\u2575', U'\u2577', U'\u2502', U'\u2574', U'\u2518',
                                  U'\u2510', U'\u2524', U'\u2576', U'\u2514', U'\u250C', U'\u251C',
                                  U'\u2500', U'\u2534', U'\u252C', U'\u253C'};
constexpr char32_t kDoubleVertical[16] = {
    U' ',      U'\u2551', U'\u2551', U'\u2551', U'\u2574', U'\u255C', U'\u2556', U'\u2562',
    U'\u2576', U'\u2559', U'\u2553', U'\u255F', U'\u2500', U'\u2568', U'\u2565', U'\u256B'};
constexpr char32_t kDoubleHorizontal[16] = {
    U' ',      U'\u2575', U'\u2577', U'\u2502', U'\u2550', U'\u255B', U'\u2555', U'\u2561',
    U'\u2550', U'\u2558', U'\u2552', U'\u255E', U'\u2550', U'\u2567', U'\u2564', U'\u256A'};
constexpr char32_t kDoubleBoth[16] = {
    U' ',      U'\u2551', U'\u2551', U'\u2551', U'\u2550', U'\u255D', U'\u2557', U'\u2563',
    U'\u2550', U'\u255A', U'\u2554', U'\u2560', U'\u2550', U'\u2569', U'\u2566', U'\u256C'};

}  // namespace

char32_t BoxCharacter(const CellPicture::Cell& cell) {
  const bool vertical = cell.columns != 0;
  const bool horizontal = cell.rows != 0;
  if (!vertical && !horizontal) return U' ';
  unsigned arms = 0;
  if (vertical) {
    arms |= cell.arms & (CellPicture::kUp | CellPicture::kDown);
    // A line that begins and ends inside the cell still shows as one across it.
    if ((arms & 3u) == 0) arms |= CellPicture::kUp | CellPicture::kDown;
  }
  if (horizontal) {
    const unsigned sideways = cell.arms & (CellPicture::kLeft | CellPicture::kRight);
    arms |= sideways != 0 ? sideways : (CellPicture::kLeft | CellPicture::kRight);
  }
  const bool double_vertical = Runs(cell.columns) >= 2;
  const bool double_horizontal = Runs(cell.rows) >= 2;
  if (double_vertical && double_horizontal) return kDoubleBoth[arms];
  if (double_vertical) return kDoubleVertical[arms];
  if (double_horizontal) return kDoubleHorizontal[arms];
  return kSingle[arms];
}

CellPicture::CellPicture() : changed_(static_cast<std::size_t>(kColumns * kRows), true) {}

void CellPicture::Clear() {
  cells_.fill(Cell{});
  boxes_.clear();
  std::fill(changed_.begin(), changed_.end(), true);
  any_changed_ = true;
}

void CellPicture::SetBackground(int colour) {
  if (colour == background_) return;
  background_ = colour;
  std::fill(changed_.begin(), changed_.end(), true);
  any_changed_ = true;
}

void CellPicture::SetColor(int colour) {
  colour_ = colour & 0x0f;
}

void CellPicture::SetLineStyle(LineStyle style) {
  line_style_ = style;
}

void CellPicture::SetFill(FillPattern /*pattern*/, int colour) {
  fill_colour_ = colour & 0x0f;
}

void CellPicture::SetTextStyle(Font font, TextDirection direction, int size) {
  font_ = font;
  direction_ = direction;
  text_size_ = size;
}

const CellPicture::Cell& CellPicture::At(int column, int row) const {
  return cells_[static_cast<std::size_t>(row * kColumns + column)];
}

CellPicture::Cell& CellPicture::CellAt(int column, int row) {
  return cells_[static_cast<std::size_t>(row * kColumns + column)];
}

void CellPicture::Touch(int column, int row) {
  changed_[static_cast<std::size_t>(row * kColumns + column)] = true;
  any_changed_ = true;
}

std::vector<bool> CellPicture::TakeChanged() {
  std::vector<bool> changed(changed_.size(), false);
  changed.swap(changed_);
  any_changed_ = false;
  return changed;
}

void CellPicture::DrawLine(int x1, int y1, int x2, int y2) {
  Line(x1, y1, x2, y2);
}

void CellPicture::DrawRectangle(int x1, int y1, int x2, int y2) {
  Line(x1, y1, x2, y1);
  Line(x2, y1, x2, y2);
  Line(x2, y2, x1, y2);
  Line(x1, y2, x1, y1);
  boxes_.push_back(Box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
}

// A line belongs to the cells its centre line passes; its arms lead to the neighbours it reaches.
// Slanted lines have no box-drawing form (the diary draws none): they are not shown.
void CellPicture::Line(int x1, int y1, int x2, int y2) {
  const int width = line_style_ == LineStyle::kThick ? 3 : 1;
  const bool erase = colour_ == kBlack;
  if (y1 == y2) {
    const int row = FloorDiv(y1, kCell);
    if (row < 0 || row >= kRows) return;
    const std::uint8_t bits = BitsInCell(y1, width, row);
    const int first = FloorDiv(std::min(x1, x2), kCell);
    const int last = FloorDiv(std::max(x1, x2), kCell);
    for (int column = std::max(first, 0); column <= std::min(last, kColumns - 1); ++column) {
      Cell& cell = CellAt(column, row);
      if (erase) {
        cell.rows &= static_cast<std::uint8_t>(~bits);
        if (cell.rows == 0) cell.arms &= static_cast<std::uint8_t>(~(kLeft | kRight));
      } else {
        cell.rows |= bits;
        if (column > first) cell.arms |= kLeft;
        if (column < last) cell.arms |= kRight;
        cell.line_colour = static_cast<std::uint8_t>(colour_);
      }
      Touch(column, row);
    }
  } else if (x1 == x2) {
    const int column = FloorDiv(x1, kCell);
    if (column < 0 || column >= kColumns) return;
    const std::uint8_t bits = BitsInCell(x1, width, column);
    const int first = FloorDiv(std::min(y1, y2), kCell);
    const int last = FloorDiv(std::max(y1, y2), kCell);
    for (int row = std::max(first, 0); row <= std::min(last, kRows - 1); ++row) {
      Cell& cell = CellAt(column, row);
      if (erase) {
        cell.columns &= static_cast<std::uint8_t>(~bits);
        if (cell.columns == 0) cell.arms &= static_cast<std::uint8_t>(~(kUp | kDown));
      } else {
        cell.columns |= bits;
        if (row > first) cell.arms |= kUp;
        if (row < last) cell.arms |= kDown;
        cell.line_colour = static_cast<std::uint8_t>(colour_);
      }
      Touch(column, row);
    }
  }
}

// A cell is covered when the bar holds its centre: the diary's bars cover whole cells, and the
// pixel column some of them take of the next cell is drawn again by the diary.
void CellPicture::FillBar(int x1, int y1, int x2, int y2) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  for (int row = 0; row < kRows; ++row) {
    const int centre_y = row * kCell + kCell / 2;
    if (centre_y < top || centre_y > bottom) continue;
    for (int column = 0; column < kColumns; ++column) {
      const int centre_x = column * kCell + kCell / 2;
      if (centre_x < left || centre_x > right) continue;
      Cell cleared{};
      cleared.ground = static_cast<std::uint8_t>(fill_colour_);
      CellAt(column, row) = cleared;
      Touch(column, row);
    }
  }
}

// Drawing a glyph over another keeps the one below (the edit cursor over a character, the marker
// over the first cell of a long amount); drawing it again in colour 0 takes it away and shows
// the one below again. Blank glyphs set no pixel and change nothing, as on the surface.
void CellPicture::PutGlyph(int column, int row, std::uint8_t glyph, bool stroke) {
  if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return;
  if (stroke ? glyph == ' ' : EmptyGlyph(glyph)) return;
  Cell& cell = CellAt(column, row);
  if (colour_ == kBlack) {
    if (cell.glyph == glyph) {
      cell.glyph = cell.under;
      cell.colour = cell.under_colour;
      cell.under = 0;
      cell.under_colour = 0;
    } else if (cell.under == glyph) {
      cell.under = 0;
      cell.under_colour = 0;
    } else if (cell.glyph != 0) {
      // Another glyph drawn in the background leaves a stump of the one there: no character.
      cell.glyph = cell.under = 0;
      cell.colour = cell.under_colour = 0;
    }
    if (cell.glyph == 0) cell.stroke = false;
  } else {
    if (cell.glyph != glyph) {
      cell.under = cell.glyph;
      cell.under_colour = cell.colour;
      cell.glyph = glyph;
    }
    cell.colour = static_cast<std::uint8_t>(colour_);
    cell.stroke = stroke;
  }
  Touch(column, row);
}

void CellPicture::DrawText(int x, int y, std::string_view bytes) {
  if (font_ == Font::kBitmap) {
    const bool vertical = direction_ == TextDirection::kVertical;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const int step = kCell * static_cast<int>(i);
      const int column = NearestCell(vertical ? x : x + step);
      const int row = NearestCell(vertical ? y - step : y);
      PutGlyph(column, row, static_cast<std::uint8_t>(bytes[i]), false);
    }
    return;
  }
  // Stroke text: its words in the row of its middle, centred in the box it stands in, or on
  // its own middle outside a box. Vertical text reads upwards; it is laid down to end at x.
  const int length = StrokeTextLength(font_, direction_, text_size_, bytes);
  const int count = static_cast<int>(bytes.size());
  const double scale_y = StrokeScaleX(text_size_) / 2.4;
  int row = 0;
  int first_column = 0;
  if (direction_ == TextDirection::kVertical) {
    row = FloorDiv(y - length / 2, kCell);
    first_column = FloorDiv(x, kCell) - count;
  } else {
    const int middle_y = y + static_cast<int>(std::lround(26 * scale_y));
    const int middle_x = x + length / 2;
    row = FloorDiv(middle_y, kCell);
    first_column = NearestCell(middle_x) - count / 2;
    for (const Box& box : boxes_) {
      if (middle_x <= box.x1 || middle_x >= box.x2 || middle_y <= box.y1 || middle_y >= box.y2)
        continue;
      const int inside_left = FloorDiv(box.x1, kCell) + 1;
      const int inside_right = FloorDiv(box.x2, kCell) - 1;
      first_column = inside_left + (inside_right - inside_left + 1 - count) / 2;
      row = std::clamp(row, FloorDiv(box.y1, kCell) + 1, FloorDiv(box.y2, kCell) - 1);
      break;
    }
  }
  first_column = std::clamp(first_column, 0, std::max(0, kColumns - count));
  for (int i = 0; i < count; ++i) {
    PutGlyph(first_column + i, row, static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]),
             true);
  }
}

bool CellPicture::FindEditCursor(int& column, int& row) const {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (At(c, r).glyph != kEditCursorGlyph) continue;
      column = c;
      row = r;
      return true;
    }
  }
  return false;
}

CellPicture::Shown CellPicture::ShownAt(int column, int row) const {
  const Cell& cell = At(column, row);
  Shown shown;
  shown.ground = cell.ground;
  if (cell.glyph != 0) {
    if (cell.glyph == kEditCursorGlyph && cell.under != 0) {
      shown.character = basics::Cp437ToUnicode(cell.under);
      shown.foreground = cell.under_colour;
    } else {
      shown.character = basics::Cp437ToUnicode(cell.glyph);
      shown.foreground = cell.colour;
    }
    shown.edit_cursor = cell.glyph == kEditCursorGlyph;
    shown.bright = cell.stroke;
    return shown;
  }
  shown.character = BoxCharacter(cell);
  shown.foreground = shown.character == U' ' ? 0 : cell.line_colour;
  return shown;
}

}  // namespace console
