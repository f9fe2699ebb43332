// SPDX-License-Identifier: MIT
#pragma once
// zefra's real console: the terminal as an 80 x 25 DOS text screen through ncurses when standard
// input is a terminal; otherwise keys are read byte by byte from standard input and texts are
// written as plain lines to standard output. The speaker sounds through the sound device when
// there is one.

#include <memory>

#include "console/console.h"

namespace console {

std::unique_ptr<TextConsole> MakeTerminalConsole();

}  // namespace console
