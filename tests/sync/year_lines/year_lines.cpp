// SPDX-License-Identifier: MIT
// year-lines: writes and shows lines of a year file as the diary stores them, for the tests that
// run the real programs on year files.
//   year-lines set FILE D.M.YYYY LINE TEXT [AMOUNT]   the line's record, as the diary writes it
//   year-lines day FILE D.M.YYYY                      the day's 14 lines, "LINE|TEXT|AMOUNT"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "storage/year_file.h"

namespace {

bool ParseDate(const std::string& text, int& day, int& month, int& year) {
  char end = 0;
  return std::sscanf(text.c_str(), "%d.%d.%d%c", &day, &month, &year, &end) == 3;
}

int Usage() {
  std::cerr << "usage: year-lines set FILE D.M.YYYY LINE TEXT [AMOUNT] | day FILE D.M.YYYY\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 3) return Usage();
  int day = 0, month = 0, year = 0;
  if (!ParseDate(args[2], day, month, year)) return Usage();
  std::fstream file(args[1], std::ios::in | std::ios::out | std::ios::binary);
  if (!file) {
    std::cerr << "year-lines: cannot open " << args[1] << "\n";
    return 1;
  }
  if (args[0] == "set" && (args.size() == 5 || args.size() == 6)) {
    const int record = storage::RecordNumber(day, month, year, std::stoi(args[3]));
    if (record < 0) return Usage();
    const auto bytes = storage::FormRecord(args[4], args.size() == 6 ? args[5] : "");
    file.seekp(static_cast<std::streamoff>(record) * storage::kRecordSize);
    file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return file.flush() ? 0 : 1;
  }
  if (args[0] == "day" && args.size() == 3) {
    for (int line = 1; line <= storage::kLinesPerDay; ++line) {
      storage::LineRecord bytes{};
      file.seekg(static_cast<std::streamoff>(storage::RecordNumber(day, month, year, line)) *
                 storage::kRecordSize);
      if (!file.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) return 1;
      const auto contents = storage::SplitRecord(bytes);
      std::cout << line << '|' << contents.text.view() << '|' << contents.amount.view() << '\n';
    }
    return 0;
  }
  return Usage();
}
