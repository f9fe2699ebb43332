// SPDX-License-Identifier: MIT
#pragma once
// ncurses key codes as the PC keyboard delivers them: a plain key as its byte, an extended key as
// 0 followed by its BIOS scan code.

#include <cstdint>
#include <vector>

namespace console {

// The bytes ReadKey returns for a key that wgetch reported; empty for what is no key (a resize,
// a mouse event, a key the PC does not have).
std::vector<std::uint8_t> PcKeyBytes(int curses_key);

// The bytes of a character that wget_wch reported: ASCII and control characters as PcKeyBytes
// gives them, any other character as its code page 437 byte; empty when code page 437 lacks it.
std::vector<std::uint8_t> PcKeyBytesOfCharacter(char32_t character);

// The bytes of Alt with a key that came after an Esc (terminals send Alt+F3 as Esc and F3);
// empty when the PC had no Alt form of it.
std::vector<std::uint8_t> PcAltKeyBytes(int curses_key);

}  // namespace console
