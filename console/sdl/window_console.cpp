// SPDX-License-Identifier: MIT
#include "console/sdl/window_console.h"

#include <utility>

#include "console/sdl/sdl_window_console.h"

namespace console {

// Both factories build the same SdlWindowConsole and differ in when its window opens: the first
// leaves that to the first drawing operation, the second does it before returning, so the caller
// learns of a missing display at once.
std::unique_ptr<WindowConsole> MakeWindowConsole(const std::filesystem::path& drives_folder,
                                                 std::vector<std::string> print_command) {
  return std::make_unique<SdlWindowConsole>(drives_folder, std::move(print_command));
}

std::unique_ptr<WindowConsole> OpenWindowConsole(const std::filesystem::path& drives_folder,
                                                 std::string& reason,
                                                 std::vector<std::string> print_command) {
  // Kept as the concrete type because OpenWindow is SdlWindowConsole's own method; the last return
  // converts the pointer to the base.
  auto console = std::make_unique<SdlWindowConsole>(drives_folder, std::move(print_command));
  // Returning here also destroys the console just built, so only the text in `reason` outlives a
  // failure.
  if (!console->OpenWindow(reason)) return nullptr;
  return console;
}

}  // namespace console
