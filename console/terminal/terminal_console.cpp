// SPDX-License-Identifier: MIT
#include "console/terminal/terminal_console.h"

#include <unistd.h>

#include <utility>

#include "console/speaker/speaker.h"
#include "console/terminal/screen_console.h"
#include "console/terminal/stream_console.h"

namespace console {

std::unique_ptr<TextConsole> MakeTerminalConsole() {
  // The screen mode needs a terminal on both sides; keys from a pipe or a file, or texts into
  // one, give the plain mode.
  auto speaker = std::make_unique<Speaker>();
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
    if (auto screen = MakeScreenConsole(speaker)) return screen;
  }
  return MakeStreamConsole(STDIN_FILENO, STDOUT_FILENO, std::move(speaker));
}

}  // namespace console
