// SPDX-License-Identifier: MIT
// diarix-find: the lines of every year file that hold the words asked for. Reads only.

#include <chrono>
#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "basics/translation.h"
#include "storage/drives.h"
#include "tools/find/run_find.h"

namespace {

// Today in the computer's time zone, for --on-this-day.
calendar::CalendarDay Today() {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

int main(int argc, char** argv) {
  basics::StartTranslation();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return diarix_find::RunFind(arguments, std::cout, std::cerr,
                              storage::DiaryFolder(storage::DrivesFolder()), Today());
}
