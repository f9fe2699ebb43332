// SPDX-License-Identifier: MIT
// diarix: the diary on the SDL window, its YearFiles in drive C's folder diarix.

#include <iostream>
#include <memory>

#include "console/sdl/window_console.h"
#include "diary/command_line.h"
#include "diary/diary.h"
#include "storage/drives.h"
#include "storage/file_system.h"
#include "storage/folder_lock.h"

int main(int argc, char** argv) {
  const auto command_line = diary::ParseCommandLine(argc, argv);
  if (command_line.action != diary::CommandLine::Action::kRun)
    return diary::AnswerCommandLine(command_line, std::cout, std::cerr);
  const auto drives = storage::DrivesFolder();
  // A folder that cannot be made shows as failed loads, like a missing YearFile.
  storage::EnsureDiaryFolder(drives);
  const auto folder = storage::DiaryFolder(drives);
  const storage::FolderLock lock(folder);
  auto console = console::MakeWindowConsole(drives);
  // --date: the console's clock shows that day from the start, so the diary takes it as today.
  if (const auto day = command_line.start_day)
    console->SetSystemDate(day->year, day->month, day->day);
  auto files = lock.Held() ? storage::MakePosixFileSystem() : storage::MakeLockedOutFileSystem();
  diary::Diary diary(*console, *files, folder);
  return diary.Run();
}
