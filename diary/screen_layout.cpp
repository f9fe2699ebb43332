// SPDX-License-Identifier: MIT
#include "diary/screen_layout.h"

namespace diary {

void DrawStatusText(console::DiaryConsole& c, int x, std::string_view text) {
  c.SetColor(console::kYellow);
  c.DrawText(x, kStatusY, text);
}

void EraseStatusText(console::DiaryConsole& c, int x, std::string_view text) {
  c.SetColor(console::kBlack);
  // This recolours the glyphs only, so text and x must match the earlier drawing or yellow pixels
  // remain.
  c.DrawText(x, kStatusY, text);
  c.SetColor(console::kYellow);
}

void EraseInsertLabel(console::DiaryConsole& c) {
  // EraseStatusText leaves the font alone, so it is set here; black glyphs in another font would
  // miss the label's pixels.
  c.SetTextStyle(console::Font::kBitmap, console::TextDirection::kHorizontal, 0);
  EraseStatusText(c, kInsertLabelX, kInsertLabel);
}

void ClearStatusSlot(console::DiaryConsole& c) {
  c.SetFill(console::FillPattern::kSolid, console::kBlack);
  c.FillBar(kStatusSlotLeftX, kStatusY, kStatusSlotRightX, kStatusY + 7);
}

void RedrawColumnRule(console::DiaryConsole& c, int y) {
  c.SetColor(console::kRed);
  c.SetLineStyle(console::LineStyle::kNormal);
  // A ten-character amount begins at 624 - 80 = 544, so its first cell, x 544 to 551, crosses both
  // lines.
  c.DrawLine(kColumnRuleLeftX, y, kColumnRuleLeftX, y + 7);
  c.DrawLine(kColumnRuleRightX, y, kColumnRuleRightX, y + 7);
}

}  // namespace diary
