// SPDX-License-Identifier: MIT
// diarix: the diary in an SDL window or on a terminal, its year files in drive C's folder diarix.

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/sdl/window_console.h"
#include "console/terminal/terminal_diary_console.h"
#include "diary/command_line.h"
#include "diary/diary.h"
#include "settings/configuration.h"
#include "storage/drives.h"
#include "storage/file_system.h"
#include "storage/folder_lock.h"
#include "storage/journal.h"
#include "storage/journal_files.h"

int main(int argc, char** argv) {
  const auto command_line = diary::ParseCommandLine(argc, argv);
  if (command_line.action != diary::CommandLine::Action::kRun)
    return diary::AnswerCommandLine(command_line, std::cout, std::cerr);
  const auto drives = storage::DrivesFolder();
  // Read once; its bad lines are told on standard error and ignored.
  const auto configuration = settings::ReadConfiguration(settings::ConfigurationPath(), std::cerr);
  // The screen first: without one nothing is touched, not even the diary's folder. A window
  // unless the terminal is asked for; without a display, a terminal on both standard input and
  // output serves as well.
  std::string no_display;
  std::unique_ptr<console::ProgramConsole> console;
  if (command_line.terminal) {
    console = console::OpenTerminalDiaryConsole(drives, no_display, configuration.print_command);
  } else {
    console = console::OpenWindowConsole(drives, no_display, configuration.print_command);
    if (console == nullptr && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
      std::string no_terminal;
      console = console::OpenTerminalDiaryConsole(drives, no_terminal, configuration.print_command);
      if (console == nullptr) no_display += "; " + no_terminal;
    }
  }
  if (console == nullptr) {
    std::fprintf(stderr, "diarix: kein Bildschirm: %s\n", no_display.c_str());
    return 1;
  }
  // --date: the console's clock shows that day from the start, so the diary takes it as today.
  if (const auto day = command_line.start_day)
    console->SetSystemDate(day->year, day->month, day->day);
  // A folder that cannot be made shows as failed loads, like a missing year file.
  storage::EnsureDiaryFolder(drives);
  const auto folder = storage::DiaryFolder(drives);
  const storage::FolderLock lock(folder);
  if (!lock.Held()) {
    const std::string who =
        lock.HolderPid() > 0 ? " (Prozess " + std::to_string(lock.HolderPid()) + ")" : "";
    std::fprintf(stderr, "diarix: ein Tagebuch läuft schon%s, in %s\n", who.c_str(),
                 folder.c_str());
    std::fflush(stderr);
    console->ShowMessageBox("Diarix läuft schon", "Ein Tagebuch ist schon geöffnet" + who +
                                                      ".\nBitte dort weiterschreiben.");
    return 1;
  }
  auto files = storage::MakePosixFileSystem();
  // Only the diary that holds the lock touches the journal.
  auto journal_files = storage::MakePosixJournalFiles(storage::StateFolder());
  storage::Journal journal(*journal_files);
  diary::Diary diary(*console, *files, folder, &journal);
  // What the diary has to say (lines written back from the journal, a month not written at
  // exit) goes to standard error, one line each; on a terminal once its screen is given back.
  std::vector<std::string> held_lines;
  const bool hold = console->HoldsMessagesUntilClosed();
  const auto report = [](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  };
  diary.SetReporter([&](std::string_view line) {
    if (hold) {
      held_lines.emplace_back(line);
    } else {
      report(line);
    }
  });
  const int code = diary.Run();
  for (const auto& line : held_lines) report(line);
  if (console->DisplayLost()) {
    std::fprintf(stderr, "diarix: %s; beendet%s\n", console->DisplayLoss().c_str(),
                 code == 0 ? ", alles gespeichert" : "");
    return 1;
  }
  return code;
}
