// SPDX-License-Identifier: MIT
// diarix-merge: git's merge driver for year files, line by line.

#include <iostream>
#include <string>
#include <vector>

#include "storage/drives.h"
#include "tools/sync/run_merge.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return diarix_sync::RunMerge(arguments, std::cout, std::cerr, storage::StateFolder());
}
