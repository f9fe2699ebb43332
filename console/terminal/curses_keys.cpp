// SPDX-License-Identifier: MIT
#include "console/terminal/curses_keys.h"

#include <curses.h>

#include <array>
#include <utility>

namespace console {
namespace {

// F1..F10 have the scan codes 59..68; Shift, Ctrl and Alt move them to 84, 94 and 104. ncurses
// numbers the modified function keys as F13.. (Shift), F25.. (Ctrl) and F49.. (Alt) on xterm-like
// terminals. F11 and F12 are 133 and 134, with Shift 135/136, Ctrl 137/138, Alt 139/140.
int FunctionKeyScanCode(int number) {
  const int modifier = (number - 1) / 12;  // 0 plain, 1 Shift, 2 Ctrl, 4 Alt
  const int key = (number - 1) % 12 + 1;
  static constexpr std::array<int, 5> kBaseF1 = {59, 84, 94, 0, 104};
  static constexpr std::array<int, 5> kBaseF11 = {133, 135, 137, 0, 139};
  if (modifier >= static_cast<int>(kBaseF1.size()) || kBaseF1[modifier] == 0) return 0;
  if (key <= 10) return kBaseF1[modifier] + key - 1;
  return kBaseF11[modifier] + key - 11;
}

}  // namespace

std::vector<std::uint8_t> PcKeyBytes(int curses_key) {
  static constexpr std::pair<int, std::uint8_t> kEditingKeys[] = {
      {KEY_HOME, 71},  {KEY_UP, 72},  {KEY_PPAGE, 73}, {KEY_LEFT, 75},
      {KEY_RIGHT, 77}, {KEY_END, 79}, {KEY_DOWN, 80},  {KEY_NPAGE, 81},
      {KEY_IC, 82},    {KEY_DC, 83},  {KEY_B2, 76},    {KEY_BTAB, 15},
      {KEY_A1, 71},    {KEY_A3, 73},  {KEY_C1, 79},    {KEY_C3, 81},
  };
  switch (curses_key) {
    case '\n':
    case '\r':
    case KEY_ENTER:
      return {13};
    case KEY_BACKSPACE:
    case 127:
      return {8};
    default:
      break;
  }
  if (curses_key >= 0 && curses_key <= 255) return {static_cast<std::uint8_t>(curses_key)};
  if (curses_key >= KEY_F(1) && curses_key <= KEY_F(60)) {
    const int scan_code = FunctionKeyScanCode(curses_key - KEY_F0);
    if (scan_code != 0) return {0, static_cast<std::uint8_t>(scan_code)};
    return {};
  }
  for (const auto& [key, scan_code] : kEditingKeys) {
    if (key == curses_key) return {0, scan_code};
  }
  return {};
}

}  // namespace console
