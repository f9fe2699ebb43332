// SPDX-License-Identifier: MIT
#pragma once
// Where things stand on the diary's one screen of 640 x 200 pixels, and the few drawing steps that
// several parts of the diary share. Bitmap-font text is drawn in 8 x 8 cells, the point given
// being the cell's top-left corner. Three boxes: the date header on top, the day's 14 lines in the
// middle (text on the left, amount on the right, a double red rule between them) and the status
// row at the bottom. Nothing is ever cleared: what must go is drawn again in the background colour
// (index 0) or covered by a bar of it.

#include <string_view>

#include "console/console.h"

namespace diary {

// --- the top box ---
// The date header, in the triplex font.
inline constexpr int kHeaderX = 210;
inline constexpr int kHeaderY = 5;

// --- the main box: the day's lines ---
inline constexpr int kFirstLineY = 56;  // the row of line 1
inline constexpr int kLastLineY = 160;  // the row of line 14
// The row (top pixel) of line `line`, 1 to 14, and the line on the row at y.
constexpr int LineY(int line) {
  return 8 * (line + 6);
}
constexpr int LineOfY(int y) {
  return y / 8 - 6;
}
inline constexpr int kLineTextX = 25;  // a line's text begins here
// A shown amount ends here: one of n characters begins at AmountX, 624 - 8 n. Eight characters
// begin on the amount bar; nine or ten begin left of it, across the marker's cell and (ten) the
// column rule.
inline constexpr int kAmountRightX = 624;
constexpr int AmountX(std::string_view shown) {
  return kAmountRightX - 8 * static_cast<int>(shown.size());
}
// The bar that covers the amount of a line: x 560 to 630 of its row's eight pixel rows.
inline constexpr int kAmountBarLeftX = 560;
inline constexpr int kAmountBarRightX = 630;

// --- the marker: glyph 26, an arrow pointing right, before the column of screen.column ---
inline constexpr int kTextColumn = 1;
inline constexpr int kAmountColumn = 2;
inline constexpr int kTextMarkerX = 12;
inline constexpr int kAmountMarkerX = 552;
constexpr int MarkerX(int column) {
  return column == kAmountColumn ? kAmountMarkerX : kTextMarkerX;
}
inline constexpr std::string_view kMarkerGlyph = "\x1a";

// --- the column rule between text and amount ---
// Drawn thick in red along x 548, then thin in the background colour over it: two red lines, at
// x 547 and 549. One runs down the main box, one down the status box.
inline constexpr int kColumnRuleX = 548;
inline constexpr int kColumnRuleLeftX = 547;
inline constexpr int kColumnRuleRightX = 549;
inline constexpr int kMainRuleTopY = 40;
inline constexpr int kMainRuleBottomY = 168;
inline constexpr int kStatusRuleTopY = 180;
inline constexpr int kStatusRuleBottomY = 193;

// --- the status row ---
inline constexpr int kStatusY = 184;
inline constexpr int kStatusTextX = 13;  // the list of the function keys
// Right of the column rule the status row holds one short text at a time: the INSERT label or
// one of the texts below, which the totals share too (they end at kAmountRightX, as amounts do).
inline constexpr int kInsertLabelX = 570;
inline constexpr std::string_view kInsertLabel = "INSERT";
inline constexpr int kLoadingX = 560;  // EINLESEN, while a month is read
inline constexpr int kSavingX = 555;   // SPEICHERN, while a month is written
inline constexpr int kFlashX = 556;    // the message of an error flash
inline constexpr int kPromptX = 562;   // the date entry's TTMMJJJJ
// ABGLEICH, for a while after lines that another machine wrote came in from the folder.
inline constexpr int kMergedX = 560;
inline constexpr std::string_view kMerged = "ABGLEICH";
// The bar that clears those texts: x 560 to 630 of the status row's eight pixel rows.
inline constexpr int kStatusSlotLeftX = 560;
inline constexpr int kStatusSlotRightX = 630;

// `text` at x on the status row, in yellow.
void DrawStatusText(console::DiaryConsole& c, int x, std::string_view text);
// `text` drawn again in the background colour, which takes it away; the colour is yellow again
// afterwards.
void EraseStatusText(console::DiaryConsole& c, int x, std::string_view text);
// Takes the INSERT label away, whatever the insert mode, for a text that needs its place; the
// next command draws it again when insert mode is on. Selects the bitmap font.
void EraseInsertLabel(console::DiaryConsole& c);
// Covers the right of the status row with a bar of the background colour.
void ClearStatusSlot(console::DiaryConsole& c);
// Puts back the column rule's two red lines across the text row at y (y to y + 7), after text
// drawn there in the background colour has crossed them. Leaves the colour red.
void RedrawColumnRule(console::DiaryConsole& c, int y);

}  // namespace diary
