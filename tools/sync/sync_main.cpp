// SPDX-License-Identifier: MIT
// diarix-sync: shares the diary folder through a git repository.

#include <iostream>
#include <string>
#include <vector>

#include "basics/translation.h"
#include "storage/drives.h"
#include "tools/sync/run_sync.h"

int main(int argc, char** argv) {
  basics::StartTranslation();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return diarix_sync::RunSync(arguments, std::cout, std::cerr,
                              storage::DiaryFolder(storage::DrivesFolder()));
}
