// SPDX-License-Identifier: MIT
// diarix-export: writes the entries of YearFiles as CSV, Markdown or JSON. Reads only.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/drives.h"
#include "tools/export/export_formats.h"
#include "tools/export/year_reader.h"

namespace fs = std::filesystem;
using diarix_export::Date;

namespace {

constexpr std::string_view kUsage =
    "Usage: diarix-export [--format csv|markdown|json] [--output FILE]\n"
    "                     [--from YYYY-MM-DD] [--to YYYY-MM-DD] [YEAR | FILE]...\n"
    "\n"
    "Writes the entries of diary year files in an open format (UTF-8).\n"
    "Without YEAR or FILE: every year file in the diary folder (or those the\n"
    "--from/--to range touches). A YEAR names the file of that year in the diary\n"
    "folder; a FILE is a year file named by its four-digit year.\n"
    "\n"
    "  --format FMT   csv (default), markdown or json\n"
    "  --output FILE  write there instead of standard output\n"
    "  --from DATE    first day to export\n"
    "  --to DATE      last day to export\n"
    "  --help         this text\n"
    "\n"
    "Exit status: 0 when every file was read whole, 1 when a file was damaged or\n"
    "missing (its readable part is still exported), 2 for a wrong command line.\n";

std::optional<Date> ParseIsoDate(std::string_view text) {
  int year = 0, month = 0, day = 0;
  char tail = 0;
  if (std::sscanf(std::string(text).c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3)
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return Date{year, month, day};
}

struct Source {
  fs::path path;
  int year;
};

int Fail(const std::string& message) {
  std::cerr << "diarix-export: " << message << "\n"
            << "Try 'diarix-export --help'.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  diarix_export::Format format = diarix_export::Format::kCsv;
  std::optional<fs::path> output;
  Date from{0, 0, 0};
  Date to{9999, 12, 31};
  bool range_given = false;
  std::vector<std::string> names;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--format") {
      const auto v = value();
      if (v == "csv")
        format = diarix_export::Format::kCsv;
      else if (v == "markdown" || v == "md")
        format = diarix_export::Format::kMarkdown;
      else if (v == "json")
        format = diarix_export::Format::kJson;
      else
        return Fail("--format takes csv, markdown or json");
    } else if (arg == "--output" || arg == "-o") {
      const auto v = value();
      if (!v) return Fail("--output takes a file name");
      output = fs::path(*v);
    } else if (arg == "--from" || arg == "--to") {
      const auto v = value();
      const auto date = v ? ParseIsoDate(*v) : std::nullopt;
      if (!date) return Fail(std::string(arg) + " takes a date YYYY-MM-DD");
      (arg == "--from" ? from : to) = *date;
      range_given = true;
    } else if (arg.starts_with("-") && arg != "-") {
      return Fail("unknown option " + std::string(arg));
    } else {
      names.emplace_back(arg);
    }
  }

  const fs::path folder = storage::DiaryFolder(storage::DrivesFolder());
  std::vector<Source> sources;
  for (const auto& name : names) {
    const fs::path as_path(name);
    if (fs::exists(as_path) && !fs::is_directory(as_path)) {
      const auto year = diarix_export::YearOfFileName(as_path);
      if (!year) return Fail(name + " is not named by a four-digit year");
      sources.push_back({as_path, *year});
    } else if (const auto year = diarix_export::YearOfFileName(as_path);
               year && as_path.filename() == as_path) {
      sources.push_back({folder / name, *year});
    } else {
      return Fail(name + ": no such year file");
    }
  }
  if (names.empty()) {
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error)) {
      const auto year = diarix_export::YearOfFileName(item.path());
      if (!year || !item.is_regular_file()) continue;
      if (range_given && (*year < from.year || *year > to.year)) continue;
      sources.push_back({item.path(), *year});
    }
    std::sort(sources.begin(), sources.end(),
              [](const Source& a, const Source& b) { return a.year < b.year; });
  }

  if (output) {
    for (const auto& source : sources) {
      std::error_code error;
      if (fs::equivalent(*output, source.path, error))
        return Fail("refusing to write the export over the year file " + source.path.string());
    }
  }

  int status = 0;
  std::vector<diarix_export::Day> days;
  for (const auto& source : sources) {
    auto contents = diarix_export::ReadYear(source.path, source.year, from, to);
    if (!contents.error.empty()) {
      std::cerr << "diarix-export: " << source.path.string() << " " << contents.error << "\n";
      status = 1;
      continue;
    }
    if (contents.damaged_at_record) {
      std::cerr << "diarix-export: " << source.path.string() << " is damaged: it ends in record "
                << *contents.damaged_at_record << " (day " << *contents.damaged_at_record / 14 + 1
                << " of the year, line " << *contents.damaged_at_record % 14 + 1
                << "); the part before it is exported\n";
      status = 1;
    }
    std::move(contents.days.begin(), contents.days.end(), std::back_inserter(days));
  }

  std::ofstream file;
  if (output) {
    file.open(*output, std::ios::binary | std::ios::trunc);
    if (!file) {
      std::cerr << "diarix-export: cannot write " << output->string() << "\n";
      return 1;
    }
  }
  std::ostream& out = output ? static_cast<std::ostream&>(file) : std::cout;
  switch (format) {
    case diarix_export::Format::kCsv:
      diarix_export::WriteCsv(out, days);
      break;
    case diarix_export::Format::kMarkdown:
      diarix_export::WriteMarkdown(out, days);
      break;
    case diarix_export::Format::kJson:
      diarix_export::WriteJson(out, days);
      break;
  }
  out.flush();
  if (!out) {
    std::cerr << "diarix-export: writing the export failed\n";
    return 1;
  }
  return status;
}
