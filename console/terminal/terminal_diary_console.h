// SPDX-License-Identifier: MIT
#pragma once
// The diary on a terminal: the 640 x 200 screen drawn as 80 x 25 character cells through
// ncurses, the keys as the PC keyboard gives them, the speaker (or the terminal's bell without a
// sound device), the local date with a day offset, and the printer port LPT1 of the drives
// folder with the print command, as in the window. The screen takes the terminal at the first
// drawing operation and gives it back at CloseGraphics, at the end of the console, on a quit
// signal through the diary's exit path and on a crash. F12 saves the screen as the window's PNG.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/program_console.h"

namespace console {

// Null, and `reason` says why, when standard input and output are not both a terminal or the
// terminal (TERM) cannot place the cursor. `print_command`: the configuration's, empty for none.
std::unique_ptr<ProgramConsole> OpenTerminalDiaryConsole(
    const std::filesystem::path& drives_folder, std::string& reason,
    std::vector<std::string> print_command = {});

}  // namespace console
