// SPDX-License-Identifier: MIT
#pragma once
// The screen mode of the terminal console: the terminal as the PC's 80 x 25 text screen through
// ncurses, light grey on black at the start, keys as the PC keyboard gives them.

#include <memory>

#include "console/console.h"

namespace console {

class Speaker;

// Null when the terminal cannot be driven (no terminfo entry for TERM, or one that cannot place
// the cursor); the speaker is taken only on success. When the console ends, the terminal is
// restored and what the last screen showed is printed on it, so a closing report stays readable
// after the program has ended.
std::unique_ptr<TextConsole> MakeScreenConsole(std::unique_ptr<Speaker>& speaker);

}  // namespace console
