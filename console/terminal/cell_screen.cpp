// SPDX-License-Identifier: MIT
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "console/terminal/cell_screen.h"

#include <curses.h>
#include <langinfo.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

namespace console {
namespace {

// The PC's eight base colours in curses numbering; 8 to 15 are their bright forms.
constexpr std::array<short, 8> kCursesColours = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                 COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                 COLOR_YELLOW, COLOR_WHITE};
constexpr char32_t kLineCursorArrow = U'\u2192';  // glyph 26
constexpr char32_t kCursorBlock = U'\u25AC';      // glyph 22 over a blank
constexpr std::uint8_t kLineCursorGlyph = 26;
constexpr std::u32string_view kTooSmall =
    U"Bitte das Terminal auf mindestens 80 x 25 Zeichen vergr\u00F6\u00DFern";

// Scans row by row from the top left, so the topmost match wins, and the leftmost within its row.
// When the glyph is absent, `column` and `row` keep what the caller put there. The search goes by
// the cell's glyph number, not by the character that is shown for it.
bool FindGlyph(const CellPicture& picture, std::uint8_t glyph, int& column, int& row) {
  for (int r = 0; r < CellPicture::kRows; ++r) {
    for (int c = 0; c < CellPicture::kColumns; ++c) {
      if (picture.At(c, r).glyph != glyph) continue;
      column = c;
      row = r;
      return true;
    }
  }
  return false;
}

}  // namespace

// Gives exactly one ASCII character for one character, so that a replaced cell still fills one
// column and the rows stay aligned: U+00DF becomes a single 's', not "ss". PutCharacter falls back
// on it only for what the terminal's character set cannot encode. Whatever has no case here
// becomes '?'.
char AsciiStandIn(char32_t character) {
  if (character >= 32 && character < 127) return static_cast<char>(character);
  if (character >= 0x2500 && character <= 0x257F) {
    // The box-drawing block: what runs only across, only down, or meets.
    switch (character) {
      case U'\u2500':
      case U'\u2574':
      case U'\u2576':
        return '-';
      case U'\u2550':
        return '=';
      case U'\u2502':
      case U'\u2551':
      case U'\u2575':
      case U'\u2577':
        return '|';
      default:
        return '+';
    }
  }
  switch (character) {
    case U'\u00E4':
    case U'\u00E0':
    case U'\u00E1':
    case U'\u00E2':
      return 'a';
    case U'\u00C4':
      return 'A';
    case U'\u00F6':
    case U'\u00F2':
    case U'\u00F3':
    case U'\u00F4':
      return 'o';
    case U'\u00D6':
      return 'O';
    case U'\u00FC':
    case U'\u00F9':
    case U'\u00FA':
    case U'\u00FB':
      return 'u';
    case U'\u00DC':
      return 'U';
    case U'\u00DF':
      return 's';
    case U'\u00E9':
    case U'\u00E8':
    case U'\u00EA':
      return 'e';
    case U'\u00B7':
    case U'\u2219':
      return '.';
    case kLineCursorArrow:
      return '>';
    case kCursorBlock:
      return '_';
    default:
      return '?';
  }
}

// Both nl_langinfo and has_colors report on state set up earlier: the locale must have been set
// and curses initialised before a CellScreen is constructed.
CellScreen::CellScreen() {
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  // An empty NO_COLOR counts as not set. COLORS has its value only after start_color, hence the
  // order below.
  const char* no_color = std::getenv("NO_COLOR");
  colours_ = has_colors() && (no_color == nullptr || *no_color == '\0');
  if (colours_) {
    start_color();
    bright_colours_ = COLORS >= 16;
  }
}

// Only leaves a mark: the next Draw reads LINES and COLS afresh, recomputes the origin and paints
// all cells.
void CellScreen::Resized() {
  whole_ = true;
}

// Curses pairs are made on first use and remembered under foreground * 16 + ground, so white (15)
// on red (4) has key 244. The key is unique as long as the ground stays below 16. Numbers start at
// 1 because pair 0 is the terminal's own default, which is also the answer once the pairs run out.
short CellScreen::PairOf(int foreground, int ground) {
  const int key = foreground * 16 + ground;
  if (const auto found = pairs_.find(key); found != pairs_.end()) return found->second;
  const auto curses_colour = [this](int index) {
    // The low three bits pick the base colour, and bit 3 makes it bright. Index 12 gives COLOR_RED
    // + 8 with 16 colours; with fewer it gives plain COLOR_RED, and the callers add A_BOLD
    // instead.
    const short base = kCursesColours[static_cast<std::size_t>(index & 7)];
    return static_cast<short>(bright_colours_ && index >= 8 ? base + 8 : base);
  };
  const auto pair = static_cast<short>(pairs_.size() + 1);
  if (pair >= COLOR_PAIRS) return 0;
  init_pair(pair, curses_colour(foreground), curses_colour(ground));
  pairs_[key] = pair;
  return pair;
}

void CellScreen::PutCharacter(int y, int x, char32_t character, unsigned attributes, short pair) {
  wchar_t shown = static_cast<wchar_t>(character);
  if (!utf8_ && character >= 128) {
    // The terminal's own character set may hold it (Latin-1 has the umlauts), else ASCII.
    char bytes[MB_LEN_MAX];
    // A fresh zero state makes each character convert on its own, whatever was converted before
    // it.
    std::mbstate_t state{};
    if (std::wcrtomb(bytes, shown, &state) == static_cast<std::size_t>(-1))
      shown = static_cast<wchar_t>(AsciiStandIn(character));
  }
  const wchar_t text[2] = {shown, L'\0'};
  cchar_t cell{};
  setcchar(&cell, text, static_cast<attr_t>(attributes), pair, nullptr);
  mvadd_wch(y, x, &cell);
}

void CellScreen::DrawCell(const CellPicture& picture, int column, int row) {
  const CellPicture::Shown shown = picture.ShownAt(column, row);
  unsigned attributes = A_NORMAL;
  short pair = 0;
  if (colours_) {
    const int ground = shown.ground != 0 ? shown.ground : picture.Background();
    // A blank shows no foreground, so all blanks use 7 and those on one ground share a single pair
    // instead of using up one per colour.
    const int foreground = shown.character == U' ' ? 7 : shown.foreground;
    pair = PairOf(foreground, ground);
    if (foreground >= 8 && !bright_colours_) attributes |= A_BOLD;
  } else if (shown.character == kLineCursorArrow) {
    attributes |= A_REVERSE;
  }
  if (shown.bright) attributes |= A_BOLD;
  // The block already shows where the edit cursor is; over any other character an underline has to
  // mark it.
  if (shown.edit_cursor && shown.character != kCursorBlock) attributes |= A_UNDERLINE;
  PutCharacter(origin_y_ + row, origin_x_ + column, shown.character, attributes, pair);
}

// Paints everything after a resize or a notice, otherwise just the changed cells, and then places
// the terminal's cursor. That comes last because writing a cell moves the cursor too.
void CellScreen::Draw(CellPicture& picture) {
  if (whole_) {
    whole_ = false;
    too_small_ = LINES < CellPicture::kRows || COLS < CellPicture::kColumns;
    // Centres the picture: with 20 columns to spare it starts at column 10.
    origin_x_ = too_small_ ? 0 : (COLS - CellPicture::kColumns) / 2;
    origin_y_ = too_small_ ? 0 : (LINES - CellPicture::kRows) / 2;
    erase();
    // The list of changes is dropped, since this branch does not draw cell by cell from it.
    picture.TakeChanged();
    if (too_small_) {
      for (int i = 0; i < static_cast<int>(kTooSmall.size()) && i < COLS; ++i)
        PutCharacter(0, i, kTooSmall[static_cast<std::size_t>(i)], A_NORMAL, 0);
    } else {
      for (int row = 0; row < CellPicture::kRows; ++row) {
        for (int column = 0; column < CellPicture::kColumns; ++column)
          DrawCell(picture, column, row);
      }
    }
  } else if (!too_small_ && picture.AnyChanged()) {
    // Cells that went blank first, then the others, each as an update of its own: a row that
    // moved (the line cursor's, one line down) then never stands on the old screen and on the
    // new one at once, which curses would take for a scroll of the rows between and redraw
    // those instead of two cells.
    const std::vector<bool> changed = picture.TakeChanged();
    for (const bool blanks : {true, false}) {
      bool any = false;
      for (int row = 0; row < CellPicture::kRows; ++row) {
        for (int column = 0; column < CellPicture::kColumns; ++column) {
          if (!changed[static_cast<std::size_t>(row * CellPicture::kColumns + column)]) continue;
          if ((picture.ShownAt(column, row).character == U' ') != blanks) continue;
          DrawCell(picture, column, row);
          any = true;
        }
      }
      // The blanks must reach the terminal before the second pass. That pass needs no update here,
      // as the one at the end of Draw sends it.
      if (blanks && any) {
        wnoutrefresh(stdscr);
        doupdate();
      }
    }
  }
  if (!too_small_) {
    int column = 0;
    int row = 0;
    if (picture.FindEditCursor(column, row)) {
      curs_set(1);
      move(origin_y_ + row, origin_x_ + column);
    } else {
      // The hidden cursor is still moved to the line cursor's arrow, so a terminal that cannot
      // hide it shows it there.
      curs_set(0);
      if (FindGlyph(picture, kLineCursorGlyph, column, row))
        move(origin_y_ + row, origin_x_ + column);
    }
  }
  wnoutrefresh(stdscr);
  doupdate();
}

int CellScreen::NoticeWidth(int columns) {
  // A frame and a blank on either side; never wider than the diary's screen needs.
  const int room = std::min(columns, CellPicture::kColumns) - 4;
  // 80 columns leave 76 for text. Below 14 columns the result stays 10 and the box is wider than
  // the terminal; `put` then cuts it off.
  return room > 10 ? room : 10;
}

void CellScreen::DrawNotice(const std::u32string& title, const std::vector<std::u32string>& lines,
                            const std::u32string& prompt) {
  whole_ = true;  // the day screen comes back whole at the next Draw
  // The two extra columns are the blanks written around the title in the top edge.
  int inner = static_cast<int>(std::max(title.size() + 2, prompt.size()));
  for (const auto& line : lines) inner = std::max(inner, static_cast<int>(line.size()));
  inner = std::min(inner, NoticeWidth(COLS));
  // Rows: the top edge, a blank, the lines, a blank, the prompt, the bottom edge.
  const int most_lines = std::max(0, std::min(LINES, CellPicture::kRows) - 5);
  // With 25 rows at most 20 lines fit, and further ones are left out from the end, so the prompt
  // keeps its place.
  const int shown_lines = std::min(static_cast<int>(lines.size()), most_lines);
  const int width = inner + 4;
  const int height = shown_lines + 5;
  const int left = std::max(0, (COLS - width) / 2);
  const int top = std::max(0, (LINES - height) / 2);
  unsigned attributes = A_NORMAL;
  short pair = 0;
  if (colours_) {
    pair = PairOf(15, 4);  // white on the frame's red
    if (!bright_colours_) attributes |= A_BOLD;
  } else {
    attributes |= A_REVERSE;
  }
  // Testing the position without `top` and `left` is enough: a box that fits lies wholly on the
  // screen, and one too large in a direction has offset 0 there.
  const auto put = [&](int row, int column, char32_t character) {
    if (row < LINES && column < COLS)
      PutCharacter(top + row, left + column, character, attributes, pair);
  };
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const bool edge_row = row == 0 || row == height - 1;
      const bool edge_column = column == 0 || column == width - 1;
      char32_t character = U' ';
      if (edge_row && edge_column) {
        character = row == 0 ? (column == 0 ? U'\u250C' : U'\u2510')
                             : (column == 0 ? U'\u2514' : U'\u2518');
      } else if (edge_row) {
        character = U'\u2500';
      } else if (edge_column) {
        character = U'\u2502';
      }
      put(row, column, character);
    }
  }
  const auto write = [&](int row, int column, const std::u32string& text, int most) {
    for (int i = 0; i < static_cast<int>(text.size()) && i < most; ++i)
      put(row, column + i, text[static_cast<std::size_t>(i)]);
  };
  write(0, 2, U" " + title + U" ", width - 4);
  for (int i = 0; i < shown_lines; ++i) write(2 + i, 2, lines[static_cast<std::size_t>(i)], inner);
  // Right-aligned with a blank before the frame: for a width of 24 and a prompt of 6 it fills
  // columns 16 to 21. A prompt longer than `inner` starts at column 2 and loses its end.
  write(height - 2, width - 2 - static_cast<int>(std::min<std::size_t>(prompt.size(), inner)),
        prompt, inner);
  curs_set(0);
  wnoutrefresh(stdscr);
  doupdate();
}

}  // namespace console
