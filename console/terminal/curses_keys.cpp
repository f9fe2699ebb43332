// SPDX-License-Identifier: MIT
#include "console/terminal/curses_keys.h"

#include <curses.h>

#include <array>
#include <utility>

#include "basics/code_page_437.h"
#include "console/keys.h"

namespace console {
namespace {

using namespace keys;

// F1..F10 and F11, F12 have a row of scan codes each for plain, Shift, Ctrl and Alt. ncurses
// numbers the modified function keys as F13.. (Shift), F25.. (Ctrl) and F49.. (Alt) on xterm-like
// terminals.
int FunctionKeyScanCode(int number) {
  const int modifier = (number - 1) / 12;  // 0 plain, 1 Shift, 2 Ctrl, 4 Alt
  const int key = (number - 1) % 12 + 1;
  static constexpr std::array<int, 5> kBaseF1 = {kF1, kShiftF1, kCtrlF1, 0, kAltF1};
  static constexpr std::array<int, 5> kBaseF11 = {kF11, kShiftF11, kCtrlF11, 0, kAltF11};
  if (modifier >= static_cast<int>(kBaseF1.size()) || kBaseF1[modifier] == 0) return 0;
  if (key <= 10) return kBaseF1[modifier] + key - 1;
  return kBaseF11[modifier] + key - 11;
}

}  // namespace

std::vector<std::uint8_t> PcKeyBytes(int curses_key) {
  static constexpr std::pair<int, std::uint8_t> kEditingKeys[] = {
      {KEY_HOME, kHome},
      {KEY_UP, kUp},
      {KEY_PPAGE, kPageUp},
      {KEY_LEFT, kLeft},
      {KEY_RIGHT, kRight},
      {KEY_END, kEnd},
      {KEY_DOWN, kDown},
      {KEY_NPAGE, kPageDown},
      {KEY_IC, kInsert},
      {KEY_DC, kDelete},
      {KEY_B2, kKeypad5},
      {KEY_BTAB, kShiftTab},
      {KEY_A1, kHome},
      {KEY_A3, kPageUp},
      {KEY_C1, kEnd},
      {KEY_C3, kPageDown},
      // Shift gives the same codes.
      {KEY_SHOME, kHome},
      {KEY_SEND, kEnd},
      {KEY_SLEFT, kLeft},
      {KEY_SRIGHT, kRight},
      {KEY_SIC, kInsert},
      {KEY_SDC, kDelete},
      {KEY_SPREVIOUS, kPageUp},
      {KEY_SNEXT, kPageDown},
  };
  switch (curses_key) {
    case '\n':
    case '\r':
    case KEY_ENTER:
      return {kEnter};
    case KEY_BACKSPACE:
    case 127:  // DEL, what most terminals send for Backspace
      return {kBackspace};
    default:
      break;
  }
  if (curses_key >= 0 && curses_key <= 255) return {static_cast<std::uint8_t>(curses_key)};
  if (curses_key >= KEY_F(1) && curses_key <= KEY_F(60)) {
    const int scan_code = FunctionKeyScanCode(curses_key - KEY_F0);
    if (scan_code != 0) return {kExtended, static_cast<std::uint8_t>(scan_code)};
    return {};
  }
  for (const auto& [key, scan_code] : kEditingKeys) {
    if (key == curses_key) return {kExtended, scan_code};
  }
  return {};
}

std::vector<std::uint8_t> PcKeyBytesOfCharacter(char32_t character) {
  if (character < 128) return PcKeyBytes(static_cast<int>(character));
  if (const auto byte = basics::UnicodeToCp437(character); byte && *byte >= 128) return {*byte};
  return {};
}

std::vector<std::uint8_t> PcAltKeyBytes(int curses_key) {
  if (curses_key < KEY_F(1) || curses_key > KEY_F(12)) return {};
  const int scan_code = FunctionKeyScanCode(curses_key - KEY_F0 + 48);
  return {kExtended, static_cast<std::uint8_t>(scan_code)};
}

}  // namespace console
