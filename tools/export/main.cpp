// SPDX-License-Identifier: MIT
// diarix-export: writes the entries of YearFiles as CSV, Markdown or JSON. Reads only.

#include <iostream>
#include <string>
#include <vector>

#include "basics/translation.h"
#include "storage/drives.h"
#include "tools/export/run_export.h"

int main(int argc, char** argv) {
  basics::StartTranslation();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return diarix_export::RunExport(arguments, std::cout, std::cerr,
                                  storage::DiaryFolder(storage::DrivesFolder()));
}
