// SPDX-License-Identifier: MIT
#pragma once
// Draws a CellPicture on the curses screen: the 80 x 25 cells centred in the terminal, each in
// the 16 ANSI colours (or plain, with the line cursor in reverse video, when the terminal has
// none or NO_COLOR is set), in UTF-8 or in the terminal's own character set (ASCII lines where it
// has no box-drawing characters). Only the cells that changed are drawn; curses sends only what
// differs from what the terminal shows. A terminal smaller than 80 x 25 shows one line asking
// for more room instead.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "console/cell_picture.h"

namespace console {

class CellScreen {
 public:
  // After newterm: sets up colours for the screen curses drives now.
  CellScreen();

  // Draws what changed (everything after Resized) and puts the cursor at the edit cursor, or
  // hides it at the line cursor.
  void Draw(CellPicture& picture);
  // The terminal changed its size (curses knows the new one): the next Draw draws everything.
  void Resized();
  // A framed box over what Draw drew, centred: `title` in its top edge, `lines` inside, `prompt`
  // at the bottom right. The next Draw draws everything again, so the box leaves no trace.
  void DrawNotice(const std::u32string& title, const std::vector<std::u32string>& lines,
                  const std::u32string& prompt);
  // The widest line DrawNotice shows on a screen of `columns` columns.
  static int NoticeWidth(int columns);

 private:
  short PairOf(int foreground, int ground);
  void DrawCell(const CellPicture& picture, int column, int row);
  void PutCharacter(int y, int x, char32_t character, unsigned attributes, short pair);

  bool colours_ = false;
  bool bright_colours_ = false;  // 16 colours: bright ones need no bold
  bool utf8_ = false;
  bool whole_ = true;  // everything must be drawn at the next Draw
  bool too_small_ = false;
  int origin_x_ = 0;
  int origin_y_ = 0;
  std::map<int, short> pairs_;
};

// What a character becomes on a terminal without it: ASCII for lines and German letters, '?'
// for the rest.
char AsciiStandIn(char32_t character);

}  // namespace console
