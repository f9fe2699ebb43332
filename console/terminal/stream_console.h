// SPDX-License-Identifier: MIT
#pragma once
// The plain mode of the terminal console, for a standard input that is no terminal: keys are the
// input's bytes one by one (its end ends the program like Ctrl+Break), and the text screen goes
// out as lines: whenever a line end is written, the screen is cleared or the console ends, every
// row written since the last time is put out once, without its leading and trailing blanks, in
// UTF-8. `printf 'c1990' | zefra` thus prints the dialogue, the row with the drive letter, the
// row with the year and the messages, one per line.

#include <memory>

#include "console/console.h"

namespace console {

class Speaker;

// `speaker` may be null: silence.
std::unique_ptr<TextConsole> MakeStreamConsole(int input_fd, int output_fd,
                                               std::unique_ptr<Speaker> speaker);

}  // namespace console
