// SPDX-License-Identifier: MIT
#pragma once
// The diary's real console: an SDL window showing the 640 x 200 surface in 4:3, the PC keyboard
// as BIOS bytes, the speaker as a square wave, the local date with a day offset, and the printer
// port as the file LPT1 in the drives folder, each whole print job also given to the print
// command (program and arguments; empty for none).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/program_console.h"

namespace console {

// The window's ProgramConsole: ShowMessageBox closes the window and shows a message box.
class WindowConsole : public ProgramConsole {};

// The console with its window open. Only window systems that show a window are tried (X11,
// Wayland) unless SDL_VIDEODRIVER names another. Without one: nullptr, and `reason` says why.
// `print_command`: the configuration's (program and arguments), empty for none.
std::unique_ptr<WindowConsole> OpenWindowConsole(const std::filesystem::path& drives_folder,
                                                 std::string& reason,
                                                 std::vector<std::string> print_command = {});

// The console whose window opens at the first drawing operation. Without a display it shows
// nothing from there on: DisplayLost() is true, DisplayLoss() says why, and every wait throws
// QuitRequested, so the program runs its exit sequence and decides how to end.
std::unique_ptr<WindowConsole> MakeWindowConsole(const std::filesystem::path& drives_folder,
                                                 std::vector<std::string> print_command = {});

}  // namespace console
