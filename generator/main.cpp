// SPDX-License-Identifier: MIT
// zefra: creates the empty YearFile of a year. No arguments, no configuration.

#include "console/terminal/terminal_console.h"
#include "generator/zefra.h"
#include "storage/drives.h"
#include "storage/file_system.h"

int main() {
  const auto files = storage::MakePosixFileSystem();
  // The console goes before main returns, so the terminal is itself again when the shell
  // takes over and a run-time error report stays readable below the last screen.
  auto console = console::MakeTerminalConsole();
  const int exit_code = generator::RunZefra(*console, *files, storage::DrivesFolder());
  console.reset();
  return exit_code;
}
