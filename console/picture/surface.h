// SPDX-License-Identifier: MIT
#pragma once
// The 640 x 200, 16-colour software surface that every diary console draws into: exact pixel
// rules, no smoothing, so drawing a text again in index 0 removes exactly its pixels. The window
// console presents it; the scripted console lets tests read it.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/graphics.h"

namespace console {

class Surface {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 200;

  Surface();

  void Clear();  // all pixels index 0, drawing position (0, 0)
  void SetBackground(int colour);
  void SetColor(int colour);
  void SetLineStyle(LineStyle style);
  void DrawLine(int x1, int y1, int x2, int y2);
  void DrawRectangle(int x1, int y1, int x2, int y2);
  void SetFill(FillPattern pattern, int colour);
  void FillBar(int x1, int y1, int x2, int y2);
  void SetTextStyle(Font font, TextDirection direction, int size);
  void DrawText(int x, int y, std::string_view bytes);
  void MoveTo(int x, int y);
  int CurrentX() const { return current_x_; }
  int CurrentY() const { return current_y_; }

  // Colour index at a pixel; 0 outside the surface.
  std::uint8_t Pixel(int x, int y) const;
  // 0xRRGGBB of a colour index as shown now (index 0 follows SetBackground).
  std::uint32_t Rgb(int index) const;
  // Changes whenever a pixel or the palette changes, so a presenter draws only what is new.
  std::uint64_t Generation() const { return generation_; }
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

 private:
  void Plot(int x, int y);

  std::vector<std::uint8_t> pixels_;
  int background_ = kBlack;
  int colour_ = 15;
  int fill_colour_ = 15;
  LineStyle line_style_ = LineStyle::kNormal;
  Font font_ = Font::kBitmap;
  TextDirection direction_ = TextDirection::kHorizontal;
  int text_size_ = 0;
  int current_x_ = 0;
  int current_y_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace console
