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

}  // namespace console
