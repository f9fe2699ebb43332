// SPDX-License-Identifier: MIT
// diarix-merge: git's merge driver for year files, line by line.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "basics/translation.h"
#include "storage/drives.h"
#include "storage/journal_place.h"
#include "tools/sync/repository_files.h"
#include "tools/sync/run_merge.h"

namespace {

namespace fs = std::filesystem;

// git runs a merge driver in the top folder of the work tree. When that is a diary folder
// (drive_c/diarix in a drives folder) the rescued lines go into the rescue file the diary of that
// drives folder keeps beside its journal, where the diary's own rescued lines are; any other
// repository of year files uses the state folder itself.
fs::path RescueFolder() {
  const fs::path state = storage::StateFolder();
  std::error_code error;
  const fs::path here = fs::current_path(error);
  if (error) return state;
  const std::string drive = here.parent_path().filename().string();
  const bool diary_folder = here.filename() == "diarix" && drive.size() == 7 &&
                            drive.starts_with("drive_") && drive[6] >= 'a' && drive[6] <= 'z';
  if (!diary_folder) return state;
  return storage::JournalFolder(state,
                                storage::IdentifyDrivesFolder(here.parent_path().parent_path()));
}

}  // namespace

int main(int argc, char** argv) {
  // git runs its driver in the C locale it runs in itself; the messages take the language of
  // the diarix-sync that runs git.
  const char* messages = std::getenv(std::string(diarix_sync::kMessagesLocaleVariable).c_str());
  if (messages != nullptr && *messages != '\0') {
    ::unsetenv("LC_ALL");
    ::setenv("LC_MESSAGES", messages, 1);
  }
  basics::StartTranslation();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return diarix_sync::RunMerge(arguments, std::cout, std::cerr, RescueFolder());
}
