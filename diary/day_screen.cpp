// SPDX-License-Identifier: MIT
// The one screen of the diary: the frame, the date header, the day's lines with their amounts and
// the marker of the line cursor. Nothing is ever cleared: what must go is drawn again in colour 0.

#include <array>
#include <string>

#include "basics/number_conversions.h"
#include "diary/diary.h"
#include "diary/screen_layout.h"

namespace diary {

using console::Font;
using console::LineStyle;
using console::TextDirection;

namespace {

// Byte 250 of code page 437, the middle dot, separates the entries.
constexpr std::string_view kStatusText =
    "F1:Datum \xFA F2:Total \xFA F3:Druck \xFA F4:Leer \xFA F5:Search \xFA F6:Memzeile";

}  // namespace

void Diary::DrawFrame() {
  auto& c = con();
  c.SetColor(console::kRed);
  c.SetTextStyle(Font::kBitmap, TextDirection::kHorizontal, 1);
  c.DrawText(25, 42, "Text");
  c.DrawText(568, 42, "Betrag");
  c.SetLineStyle(LineStyle::kThick);
  c.DrawLine(kColumnRuleX, kStatusRuleTopY, kColumnRuleX, kStatusRuleBottomY);
  c.DrawLine(kColumnRuleX, kMainRuleTopY, kColumnRuleX, kMainRuleBottomY);
  // The top box, the main box and the status box.
  c.DrawRectangle(5, 5, 635, 30);
  c.DrawRectangle(5, 35, 635, 173);
  c.DrawRectangle(5, 178, 635, 195);
  c.SetLineStyle(LineStyle::kNormal);
  c.DrawLine(10, 50, 630, 50);  // under the headings
  // A background line down the middle of each thick rule makes it a double rule.
  c.SetColor(console::kBlack);
  c.DrawLine(kColumnRuleX, kMainRuleTopY, kColumnRuleX, kMainRuleBottomY);
  c.DrawLine(kColumnRuleX, kStatusRuleTopY, kColumnRuleX, kStatusRuleBottomY);
  DrawStatusText(c, kStatusTextX, kStatusText);
}

void Diary::DrawDateHeader(OldHeader old_header) {
  auto& c = con();
  c.SetColor(console::kBlack);
  c.SetTextStyle(Font::kTriplex, TextDirection::kHorizontal, 1);
  if (old_header == OldHeader::kErase) {
    c.DrawText(kHeaderX, kHeaderY, screen_.drawn_header);
    screen_.drawn_header.Clear();
  }
  c.SetColor(console::kYellow);
  if (screen_.header_redraw) {
    screen_.drawn_header.Assign(HeaderOf(working_day_));
    c.DrawText(kHeaderX, kHeaderY, screen_.drawn_header);
  }
  screen_.header_redraw = false;
}

void Diary::DrawDayLines() {
  auto& c = con();
  c.SetColor(console::kLightGreen);
  c.SetTextStyle(Font::kBitmap, TextDirection::kHorizontal, 0);
  const int day = BookDay();
  int first_free = 1;
  for (int i = 1; i <= storage::kLinesPerDay; ++i) {
    const auto& line = held_.Line(day, i);
    if (!line.InUse()) continue;
    if (first_free == i) ++first_free;
    const int y = LineY(i);
    c.DrawText(kLineTextX, y, line.text);
    if (!line.amount.empty()) {
      const std::string shown = ShownAmount(line);
      c.DrawText(AmountX(shown), y, shown);
    }
  }
  screen_.first_free_row = first_free + 7;
  screen_.lines_drawn = true;
}

int Diary::BookDay() const {
  // A day outside the book (never from a real date) shows as line set 1 rather than reading
  // beyond the book.
  const int day = working_day_.day;
  return day >= 1 && day <= storage::kDaysInBook ? day : 1;
}

std::string Diary::ShownAmount(const storage::DiaryLine& line) {
  // An amount that does not parse as a whole reads as 0 and shows as 0.00.
  return basics::FormatFixed(basics::ParseReal(line.amount).value, 8, 2, 10);
}

void Diary::EraseDayLines() {
  EraseLines(held_.Book().lines[static_cast<std::size_t>(BookDay() - 1)]);
}

void Diary::EraseLines(const std::array<storage::DiaryLine, storage::kLinesPerDay>& shown) {
  auto& c = con();
  c.SetTextStyle(Font::kBitmap, TextDirection::kHorizontal, 0);
  for (int i = 1; i <= storage::kLinesPerDay; ++i) {
    const auto& line = shown[static_cast<std::size_t>(i - 1)];
    const int y = LineY(i);
    c.SetColor(console::kBlack);
    if (!line.text.empty()) c.DrawText(kLineTextX, y, line.text);
    if (!line.amount.empty()) EraseShownAmount(line, y);
  }
  // No day's lines stand on the screen now: the marker must not bring back an amount of them.
  screen_.lines_drawn = false;
  c.SetColor(console::kYellow);
}

void Diary::EraseShownAmount(const storage::DiaryLine& line, int y) {
  auto& c = con();
  c.SetColor(console::kBlack);
  c.SetFill(console::FillPattern::kSolid, console::kBlack);
  c.FillBar(kAmountBarLeftX, y, kAmountBarRightX, y + 7);
  if (line.amount.empty()) return;
  // A value of 9 or 10 characters begins left of the bar: its first characters go the way the
  // texts go, drawn again in the background.
  const std::string shown = ShownAmount(line);
  const int shown_x = AmountX(shown);
  if (shown_x >= kAmountBarLeftX) return;
  const auto overhang = static_cast<std::size_t>((kAmountBarLeftX - shown_x) / 8);
  c.DrawText(shown_x, y, std::string_view(shown).substr(0, overhang));
  // That takes the pixels they share with the column rule (a 10-character value crosses it) and
  // with a marker standing in the amount column on this row: both are put back.
  if (shown_x <= kColumnRuleRightX) RedrawColumnRule(c, y);
  if (screen_.marker_x == kAmountMarkerX && screen_.marker_y == y) {
    c.SetColor(console::kYellow);
    c.DrawText(screen_.marker_x, screen_.marker_y, kMarkerGlyph);
  }
}

void Diary::DrawMarker(int x, int y) {
  auto& c = con();
  c.SetTextStyle(Font::kBitmap, TextDirection::kHorizontal, 0);
  c.SetColor(console::kBlack);
  c.DrawText(screen_.marker_x, screen_.marker_y, kMarkerGlyph);
  RedrawAmountUnderMarker();
  c.SetColor(console::kYellow);
  c.DrawText(x, y, kMarkerGlyph);
  screen_.marker_x = x;
  screen_.marker_y = y;
}

// The marker of the amount column stands on the cells where an amount of 9 or 10 characters
// begins; erasing the marker takes the pixels they share (the minus sign of -10000.00), so the
// amount is drawn again. Amounts of up to 8 characters lie right of the marker and keep theirs.
void Diary::RedrawAmountUnderMarker() {
  const int line = LineOfY(screen_.marker_y);
  if (screen_.marker_x != kAmountMarkerX || !screen_.lines_drawn || line < 1 ||
      line > storage::kLinesPerDay)
    return;
  const auto& shown_line = held_.Line(BookDay(), line);
  if (shown_line.amount.empty()) return;
  const std::string shown = ShownAmount(shown_line);
  if (shown.size() <= 8) return;
  auto& c = con();
  c.SetColor(console::kLightGreen);
  c.DrawText(AmountX(shown), screen_.marker_y, shown);
}

void Diary::MoveLineCursor(CursorMove move) {
  auto& c = con();
  // The drawing position stays at the origin from the title's ClearScreen until this first
  // call moves it: that is how the first call knows the marker is not yet placed.
  if (c.CurrentX() < kTextMarkerX || c.CurrentY() < kFirstLineY) {
    c.MoveTo(kTextMarkerX, kFirstLineY);
  } else {
    switch (move) {
      case CursorMove::kUp:
        screen_.cursor_y = screen_.marker_y - 8;
        break;
      case CursorMove::kDown:
        screen_.cursor_y = screen_.marker_y + 8;
        break;
      case CursorMove::kRight:
        screen_.column = screen_.column == kAmountColumn ? kTextColumn : screen_.column + 1;
        screen_.cursor_x = MarkerX(screen_.column);
        break;
      case CursorMove::kLeft:
        screen_.column = screen_.column == kTextColumn ? kAmountColumn : screen_.column - 1;
        screen_.cursor_x = MarkerX(screen_.column);
        break;
      case CursorMove::kNone:
        break;
    }
    if (screen_.cursor_y < kFirstLineY || screen_.cursor_y > kLastLineY)
      screen_.cursor_y = kFirstLineY;
  }
  DrawMarker(screen_.cursor_x, screen_.cursor_y);
}

}  // namespace diary
