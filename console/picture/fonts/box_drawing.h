// SPDX-License-Identifier: MIT
#pragma once
// The box-drawing glyphs of code page 437 (bytes 179 to 218) that use double lines. The console
// font draws each of them with single lines, which makes "═" look like "─"; they are drawn here
// from their arms instead, matching the font's single lines (vertical: columns 3 and 4;
// horizontal: row 4). Double lines are columns 1-2 and 5-6, or rows 3 and 5.

#include <array>
#include <cstdint>

namespace console::font_data {

enum Arm : std::uint8_t { kNone = 0, kSingle = 1, kDouble = 2 };

struct BoxGlyph {
  std::uint8_t byte;
  Arm up, down, left, right;
};

inline constexpr std::array<BoxGlyph, 40> kBoxGlyphs = {{
    {179, kSingle, kSingle, kNone, kNone},     {180, kSingle, kSingle, kSingle, kNone},
    {181, kSingle, kSingle, kDouble, kNone},   {182, kDouble, kDouble, kSingle, kNone},
    {183, kNone, kDouble, kSingle, kNone},     {184, kNone, kSingle, kDouble, kNone},
    {185, kDouble, kDouble, kDouble, kNone},   {186, kDouble, kDouble, kNone, kNone},
    {187, kNone, kDouble, kDouble, kNone},     {188, kDouble, kNone, kDouble, kNone},
    {189, kDouble, kNone, kSingle, kNone},     {190, kSingle, kNone, kDouble, kNone},
    {191, kNone, kSingle, kSingle, kNone},     {192, kSingle, kNone, kNone, kSingle},
    {193, kSingle, kNone, kSingle, kSingle},   {194, kNone, kSingle, kSingle, kSingle},
    {195, kSingle, kSingle, kNone, kSingle},   {196, kNone, kNone, kSingle, kSingle},
    {197, kSingle, kSingle, kSingle, kSingle}, {198, kSingle, kSingle, kNone, kDouble},
    {199, kDouble, kDouble, kNone, kSingle},   {200, kDouble, kNone, kNone, kDouble},
    {201, kNone, kDouble, kNone, kDouble},     {202, kDouble, kNone, kDouble, kDouble},
    {203, kNone, kDouble, kDouble, kDouble},   {204, kDouble, kDouble, kNone, kDouble},
    {205, kNone, kNone, kDouble, kDouble},     {206, kDouble, kDouble, kDouble, kDouble},
    {207, kSingle, kNone, kDouble, kDouble},   {208, kDouble, kNone, kSingle, kSingle},
    {209, kNone, kSingle, kDouble, kDouble},   {210, kNone, kDouble, kSingle, kSingle},
    {211, kDouble, kNone, kNone, kSingle},     {212, kSingle, kNone, kNone, kDouble},
    {213, kNone, kSingle, kNone, kDouble},     {214, kNone, kDouble, kNone, kSingle},
    {215, kDouble, kDouble, kSingle, kSingle}, {216, kSingle, kSingle, kDouble, kDouble},
    {217, kSingle, kNone, kSingle, kNone},     {218, kNone, kSingle, kNone, kSingle},
}};

// Rows of the glyph. An arm runs from its edge of the cell towards the centre; where double
// lines meet, the inner lines turn at the inner corner and the outer lines at the outer one.
constexpr std::array<std::uint8_t, 8> DrawBoxGlyph(const BoxGlyph& box) {
  std::array<std::uint8_t, 8> rows{};
  auto set = [&rows](int column, int row) {
    if (column >= 0 && column < 8 && row >= 0 && row < 8) {
      rows[static_cast<std::size_t>(row)] =
          static_cast<std::uint8_t>(rows[static_cast<std::size_t>(row)] | (0x80u >> column));
    }
  };
  auto vertical = [&set](int first_column, int last_column, int from_row, int to_row) {
    if (from_row > to_row) {
      const int t = from_row;
      from_row = to_row;
      to_row = t;
    }
    for (int row = from_row; row <= to_row; ++row) {
      for (int column = first_column; column <= last_column; ++column) set(column, row);
    }
  };
  auto horizontal = [&set](int row, int from_column, int to_column) {
    if (from_column > to_column) {
      const int t = from_column;
      from_column = to_column;
      to_column = t;
    }
    for (int column = from_column; column <= to_column; ++column) set(column, row);
  };

  // Where one of a double arm's lines ends, seen from the edge it starts at: at the crossing arm
  // on its side (its nearer line), straight on when the opposite arm is double too, else at the
  // outer corner with the crossing arm on the other side (its farther line). Stops hold the
  // crossing arm's lines: the single one (near and far edge) and the double ones.
  struct Stops {
    int single_near, single_far, double_near, double_far;
  };
  auto stop = [](Arm side, Arm opposite_of_line, Arm other_side, const Stops& s, int edge_far) {
    if (side == kDouble) return s.double_near;
    if (side == kSingle) return s.single_near;
    if (opposite_of_line == kDouble) return edge_far;
    if (other_side == kDouble) return s.double_far;
    return s.single_far;
  };

  const Stops from_top{4, 4, 3, 5};
  const Stops from_bottom{4, 4, 5, 3};
  const Stops from_left{3, 4, 2, 6};
  const Stops from_right{4, 3, 5, 1};

  // A single arm reaches the centre, or stops at double lines running across the cell (at the
  // nearer one) or ending in it (at the farther one).
  auto single_end = [](Arm opposite, Arm side_a, Arm side_b, int centre, int near_line,
                       int far_line) {
    if (opposite != kNone) return centre;
    if (side_a == kDouble && side_b == kDouble) return near_line;
    if (side_a == kDouble || side_b == kDouble) return far_line;
    return centre;
  };

  // Up arm.
  if (box.up == kSingle) {
    vertical(3, 4, 0, single_end(box.down, box.left, box.right, 4, 3, 5));
  } else if (box.up == kDouble) {
    vertical(1, 2, 0, stop(box.left, box.down, box.right, from_top, 7));
    vertical(5, 6, 0, stop(box.right, box.down, box.left, from_top, 7));
  }
  // Down arm.
  if (box.down == kSingle) {
    vertical(3, 4, 7, single_end(box.up, box.left, box.right, 4, 5, 3));
  } else if (box.down == kDouble) {
    vertical(1, 2, 7, stop(box.left, box.up, box.right, from_bottom, 0));
    vertical(5, 6, 7, stop(box.right, box.up, box.left, from_bottom, 0));
  }
  // Left arm.
  if (box.left == kSingle) {
    horizontal(4, 0, single_end(box.right, box.up, box.down, 4, 2, 6));
  } else if (box.left == kDouble) {
    horizontal(3, 0, stop(box.up, box.right, box.down, from_left, 7));
    horizontal(5, 0, stop(box.down, box.right, box.up, from_left, 7));
  }
  // Right arm.
  if (box.right == kSingle) {
    horizontal(4, 7, single_end(box.left, box.up, box.down, 3, 5, 1));
  } else if (box.right == kDouble) {
    horizontal(3, 7, stop(box.up, box.left, box.down, from_right, 0));
    horizontal(5, 7, stop(box.down, box.left, box.up, from_right, 0));
  }
  return rows;
}

}  // namespace console::font_data
