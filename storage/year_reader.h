// SPDX-License-Identifier: MIT
#pragma once
// Reads the entries of a YearFile as the diary would show them, without ever writing to it: the
// one reader of whole year files, for the export, the search tool and the diary's search beyond
// the month it holds. Never more than one year's records are read, so a huge file named by
// mistake costs no more than a YearFile; read by path, only a regular file is read at all, so a
// device or a FIFO is refused before a byte is read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "storage/mapped_file.h"
#include "storage/word_search.h"
#include "storage/year_file.h"

namespace storage {

class FileSystem;

struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
  friend auto operator<=>(const Date&, const Date&) = default;
};

struct Entry {
  int line = 0;           // 1..14
  Text text;              // code page 437, as stored
  Amount amount;          // code page 437, as stored
  double value = 0;       // the Amount as the diary's totals take it (0 when unreadable)
  bool readable = false;  // the Amount parses as a number
};

struct Day {
  Date date;
  int weekday = 0;             // 0 = Sunday
  std::vector<Entry> entries;  // lines in use only, in line order
  double total = 0;
};

struct YearContents {
  int year = 0;
  std::vector<Day> days;  // days with entries, in date order, within [from, to]
  // Set when the file ends before the year's last record (or in the middle of one): the
  // 0-based record number where it ends.
  std::optional<int> damaged_at_record;
  // The file is longer than the year's file: only the year's bytes were read.
  bool too_long = false;
  std::string error;  // the file could not be read at all: why, to follow its name
};

// Bytes in the file zefra makes for `year`; 0 for a year the calendar cannot count.
std::uintmax_t YearFileBytes(int year);

// Reads the days of `year` from `path` that lie within [from, to]; only days of the year itself,
// never the two spare days at the end of a generated file.
YearContents ReadYear(const std::filesystem::path& path, int year, Date from, Date to);
// The same from the file's bytes.
YearContents ParseYear(std::span<const std::uint8_t> bytes, int year, Date from, Date to);

// ReadYear for one year file after the other, in the same memory: an export of many years needs
// no more of it than one year.
class YearReader {
 public:
  // What ReadYear returns; it stays until the next Read. With `words`, only the lines whose
  // Text holds them are taken (and a day's total is theirs): a search copies nothing else.
  const YearContents& Read(const std::filesystem::path& path, int year, Date from, Date to,
                           const WordSearch* words = nullptr);
  // The same through `files`, as the diary reads its year files (tests give it files in memory or
  // files that fail).
  const YearContents& Read(FileSystem& files, const std::filesystem::path& path, int year,
                           Date from, Date to, const WordSearch* words = nullptr);

 private:
  void Fail(int year, std::string error);
  const YearContents& Parse(std::span<const std::uint8_t> bytes, int year, std::uintmax_t limit,
                            Date from, Date to, const WordSearch* words);

  MappedFile mapped_;                // the file read by path, while it is parsed
  std::vector<std::uint8_t> bytes_;  // a file read through a FileSystem, or not mapped
  YearContents contents_;
  std::vector<Day> spare_days_;
};

// The year a YearFile's name stands for (exactly four digits, 1583 or later), if it is one.
std::optional<int> YearOfFileName(const std::filesystem::path& path);
// The year a name begins with: four digits, then the end or a character that is no digit
// ("1990", "1990.BAK.2"), 1583 or later.
std::optional<int> LeadingYearOfFileName(const std::filesystem::path& path);

}  // namespace storage
