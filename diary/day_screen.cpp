// SPDX-License-Identifier: MIT
// The one screen of the diary: the frame, the DateHeader, the day's lines with their amounts and
// the LineCursor marker. Nothing is ever cleared: what must go is drawn again in colour 0.

#include <array>
#include <string>

#include "basics/number_conversions.h"
#include "calendar/date_header.h"
#include "diary/diary.h"

namespace diary {

using console::Font;
using console::LineStyle;
using console::TextDirection;

namespace {

// Byte 250 of code page 437, the middle dot, separates the entries.
constexpr std::string_view kStatusText =
    "F1:Datum \xFA F2:Total \xFA F3:Druck \xFA F4:Leer \xFA F5:Search \xFA F6:Memzeile";

constexpr std::uint8_t kRightArrow = 26;
// The two red lines of the double rule between the text and the amount column.
constexpr int kColumnRuleLeftX = 547;
constexpr int kColumnRuleRightX = 549;
constexpr std::array<int, 3> kColumnX = {0, 12, 552};

int LineY(int line) {
  return 8 * (line + 6);
}

// Lines of the day the system date names; a day outside the book (never from a real clock)
// shows as line set 1 rather than reading beyond the book.
int BookDay(const SystemDate& date) {
  return date.day >= 1 && date.day <= storage::kDaysInBook ? date.day : 1;
}

bool ErasesHeader(std::uint8_t code) {
  return code == '+' || code == '-' || code == 'E' || code == 'F';
}

}  // namespace

void Diary::DrawFrame() {
  auto& c = con();
  c.SetColor(console::kRed);
  c.SetTextStyle(Font::kBitmap, TextDirection::kHorizontal, 1);
  c.DrawText(25, 42, "Text");
  c.DrawText(568, 42, "Betrag");
  c.SetLineStyle(LineStyle::kThick);
  c.DrawLine(548, 180, 548, 193);
  c.DrawLine(548, 40, 548, 168);
  c.DrawRectangle(5, 5, 635, 30);
  c.DrawRectangle(5, 35, 635, 173);
  c.DrawRectangle(5, 178, 635, 195);
  c.SetLineStyle(LineStyle::kNormal);
  c.DrawLine(10, 50, 630, 50);
  // A background line down the middle of each thick rule makes it a double rule.
  c.SetColor(console::kBlack);
  c.DrawLine(548, 40, 548, 168);
  c.DrawLine(548, 180, 548, 193);
  c.SetColor(console::kYellow);
  c.DrawText(13, 184, kStatusText);
}

void Diary::DrawDateHeader() {
  auto& c = con();
  c.SetColor(console::kBlack);
  c.SetTextStyle(Font::kTriplex, TextDirection::kHorizontal, 1);
  if (ErasesHeader(session.command_code)) {
    c.DrawText(210, 5, screen.drawn_header);
    screen.drawn_header.Clear();
  }
  c.SetColor(console::kYellow);
  session.current_date = c.GetSystemDate();
  const SystemDate& date = session.current_date;
  screen.date_header.Assign(
      calendar::BuildDateHeader(date.year, date.month, date.day, date.weekday));
  if (screen.header_redraw) {
    c.DrawText(210, 5, screen.date_header);
    screen.drawn_header = screen.date_header;
  }
  screen.header_redraw = false;
}

void Diary::DrawDayLines() {
  auto& c = con();
  c.SetColor(console::kLightGreen);
  session.current_date = c.GetSystemDate();
  c.SetTextStyle(Font::kBitmap, TextDirection::kHorizontal, 0);
  const int day = BookDay(session.current_date);
  int first_free = 1;
  for (int i = 1; i <= storage::kLinesPerDay; ++i) {
    const auto& line = book.Line(day, i);
    if (!line.InUse()) continue;
    if (first_free == i) ++first_free;
    const int y = LineY(i);
    c.DrawText(25, y, line.text);
    if (!line.amount.empty()) {
      const std::string shown = ShownAmount(line);
      c.DrawText(624 - 8 * static_cast<int>(shown.size()), y, shown);
    }
  }
  screen.first_free_row = first_free + 7;
  screen.drawn_day = day;
}

int Diary::DayShown() const {
  return screen.drawn_day != 0 ? screen.drawn_day : BookDay(session.current_date);
}

std::string Diary::ShownAmount(const storage::DiaryLine& line) {
  // An amount that does not parse as a whole reads as 0 and shows as 0.00.
  return basics::FormatFixed(basics::ParseReal(line.amount).value, 8, 2, 10);
}

void Diary::EraseDayLines() {
  auto& c = con();
  c.SetColor(console::kBlack);
  c.SetFill(console::FillPattern::kSolid, console::kBlack);
  c.SetTextStyle(Font::kBitmap, TextDirection::kHorizontal, 0);
  const int day = screen.drawn_day != 0 ? screen.drawn_day : BookDay(session.current_date);
  for (int i = 1; i <= storage::kLinesPerDay; ++i) {
    const auto& line = book.Line(day, i);
    const int y = LineY(i);
    if (!line.text.empty()) c.DrawText(25, y, line.text);
    if (line.amount.empty()) continue;
    c.FillBar(560, y, 630, y + 7);
    // A value of 9 or 10 characters begins left of the bar: its first characters go the way
    // the texts go, drawn again in the background.
    const std::string shown = ShownAmount(line);
    if (shown.size() <= 8) continue;
    const int shown_x = 624 - 8 * static_cast<int>(shown.size());
    c.DrawText(shown_x, y, shown);
    // That takes the pixels it shares with the column rule (a 10-character value crosses it)
    // and with a marker standing in the amount column on this line: both are put back.
    if (shown_x <= kColumnRuleRightX) {
      c.SetColor(console::kRed);
      c.SetLineStyle(LineStyle::kNormal);
      c.DrawLine(kColumnRuleLeftX, y, kColumnRuleLeftX, y + 7);
      c.DrawLine(kColumnRuleRightX, y, kColumnRuleRightX, y + 7);
      c.SetColor(console::kBlack);
    }
    if (screen.marker_x == kColumnX[kAmountColumn] && screen.marker_y == y) {
      c.SetColor(console::kYellow);
      c.DrawText(screen.marker_x, screen.marker_y, std::string(1, static_cast<char>(kRightArrow)));
      c.SetColor(console::kBlack);
    }
  }
  // No day's lines stand on the screen now: the marker must not bring back an amount of them.
  screen.drawn_day = 0;
  c.SetColor(console::kYellow);
}

void Diary::DrawMarker(int x, int y) {
  auto& c = con();
  const std::string arrow(1, static_cast<char>(kRightArrow));
  c.SetTextStyle(Font::kBitmap, TextDirection::kHorizontal, 0);
  c.SetColor(console::kBlack);
  c.DrawText(screen.marker_x, screen.marker_y, arrow);
  RedrawAmountUnderMarker();
  c.SetColor(console::kYellow);
  c.DrawText(x, y, arrow);
  screen.marker_x = x;
  screen.marker_y = y;
}

// The marker of the amount column stands on the cells where an amount of 9 or 10 characters
// begins; erasing the marker takes the pixels they share (the minus sign of -10000.00), so the
// amount is drawn again. Amounts of up to 8 characters lie right of the marker and keep theirs.
void Diary::RedrawAmountUnderMarker() {
  const int line = screen.marker_y / 8 - 6;
  if (screen.marker_x != kColumnX[kAmountColumn] || screen.drawn_day == 0 || line < 1 ||
      line > storage::kLinesPerDay)
    return;
  const auto& shown_line = book.Line(screen.drawn_day, line);
  if (shown_line.amount.empty()) return;
  const std::string shown = ShownAmount(shown_line);
  if (shown.size() <= 8) return;
  auto& c = con();
  c.SetColor(console::kLightGreen);
  c.DrawText(624 - 8 * static_cast<int>(shown.size()), screen.marker_y, shown);
}

void Diary::MoveLineCursor() {
  auto& c = con();
  // The drawing position stays at the origin from the title's ClearScreen until this first
  // call moves it: that is how the first call knows the marker is not yet placed.
  if (c.CurrentX() < 12 || c.CurrentY() < kFirstLineY) {
    c.MoveTo(12, kFirstLineY);
  } else {
    switch (session.command_code) {
      case 'H':
        screen.cursor_y = screen.marker_y - 8;
        break;
      case 'P':
        screen.cursor_y = screen.marker_y + 8;
        break;
      case 'M':
        screen.column = screen.column == kAmountColumn ? kTextColumn : screen.column + 1;
        screen.cursor_x = kColumnX[static_cast<std::size_t>(screen.column)];
        break;
      case 'K':
        screen.column = screen.column == kTextColumn ? kAmountColumn : screen.column - 1;
        screen.cursor_x = kColumnX[static_cast<std::size_t>(screen.column)];
        break;
      default:
        break;
    }
    if (screen.cursor_y < kFirstLineY || screen.cursor_y > kLastLineY)
      screen.cursor_y = kFirstLineY;
  }
  DrawMarker(screen.cursor_x, screen.cursor_y);
}

}  // namespace diary
