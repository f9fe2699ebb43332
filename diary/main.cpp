// SPDX-License-Identifier: MIT
// diarix: the diary on the SDL window, its YearFiles in drive C's folder diarix.

#include <memory>

#include "console/sdl/window_console.h"
#include "diary/diary.h"
#include "storage/drives.h"
#include "storage/file_system.h"
#include "storage/folder_lock.h"

int main() {
  const auto drives = storage::DrivesFolder();
  // A folder that cannot be made shows as failed loads, like a missing YearFile.
  storage::EnsureDiaryFolder(drives);
  const auto folder = storage::DiaryFolder(drives);
  const storage::FolderLock lock(folder);
  auto console = console::MakeWindowConsole(drives);
  auto files = lock.Held() ? storage::MakePosixFileSystem() : storage::MakeLockedOutFileSystem();
  diary::Diary diary(*console, *files, folder);
  return diary.Run();
}
