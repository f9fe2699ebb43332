// SPDX-License-Identifier: MIT
#pragma once
// The diary's 640 x 200, 16-colour graphics surface: origin top left, y downwards. The diary's
// screens (title, day screen, date prompt, totals) are drawn with these operations only.

#include <cstdint>
#include <string_view>

namespace console {

enum class Font : std::uint8_t { kBitmap, kTriplex, kSmall };
enum class TextDirection : std::uint8_t { kHorizontal, kVertical };
enum class LineStyle : std::uint8_t { kNormal, kThick };
enum class FillPattern : std::uint8_t { kSolid };

// Colour indices of the standard 16-colour palette that the diary uses.
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kRed = 4;
inline constexpr int kLightGreen = 10;
inline constexpr int kYellow = 14;

class Graphics {
 public:
  virtual ~Graphics() = default;

  // The diary enters graphics at start-up and leaves them at exit, before its closing lines.
  virtual void OpenGraphics() = 0;
  virtual void CloseGraphics() = 0;
  // Every pixel index 0, drawing position (0, 0): before the title and each new screen.
  virtual void ClearScreen() = 0;
  // Index 0 shows `colour`, already drawn pixels too; the diary's blue background.
  virtual void SetBackground(int colour) = 0;
  // The colour of later lines, rectangles and texts.
  virtual void SetColor(int colour) = 0;
  virtual void SetLineStyle(LineStyle style) = 0;
  // Both end points included; the frames and rules of the day screen.
  virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
  // The four sides, drawn as lines: the boxes of the day screen.
  virtual void DrawRectangle(int x1, int y1, int x2, int y2) = 0;
  // The fill colour of later bars.
  virtual void SetFill(FillPattern pattern, int colour) = 0;
  // Inclusive, no outline: how the diary erases a field, a line or a status text.
  virtual void FillBar(int x1, int y1, int x2, int y2) = 0;
  // Font, direction and size of later texts; the bitmap font gives 8 x 8 cells at sizes 0 and 1.
  virtual void SetTextStyle(Font font, TextDirection direction, int size) = 0;
  // Top-left corner of the first cell at (x, y); only the glyphs' own pixels are set, so
  // drawing the same text again in index 0 removes it.
  virtual void DrawText(int x, int y, std::string_view bytes) = 0;
  // The drawing position, changed only by OpenGraphics, ClearScreen and MoveTo; the diary keeps
  // its line cursor's place in it.
  virtual void MoveTo(int x, int y) = 0;
  virtual int CurrentX() const = 0;
  virtual int CurrentY() const = 0;
};

}  // namespace console
