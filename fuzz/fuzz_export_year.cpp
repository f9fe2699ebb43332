// SPDX-License-Identifier: MIT
// The export's year reader on arbitrary file bytes: the first four input bytes choose the year
// (also years the calendar cannot count), the range, and whether the file is filled up with
// zeros to a whole year; the rest is the file. The days come in date order within the range
// and the year, each line once, Text and Amount within their lengths, a short file is reported
// where it ends, and every format writes the days without failing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <vector>

#include "fuzz_check.h"
#include "storage/year_file.h"
#include "storage/year_reader.h"
#include "tools/export/export_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int year = 1570 + (data[0] | data[1] << 8) % 8430;  // 1570..9999
  const diarix_export::Date from{year, 1 + data[2] % 12, 1 + (data[2] >> 4) % 28};
  const diarix_export::Date to{year, 1 + data[3] % 12, 28};
  // With the top bit of the fourth byte the bytes are followed by zeros up to the year's size,
  // so whole years are reached without inputs of 360 KB.
  std::vector<std::uint8_t> bytes(data + 4, data + size);
  if ((data[3] & 0x80) != 0) {
    const auto whole = static_cast<std::size_t>(std::max(0, storage::GeneratedRecordCount(year))) *
                       storage::kRecordSize;
    if (bytes.size() < whole) bytes.resize(whole, 0);
  }
  const std::span<const std::uint8_t> file(bytes);

  const diarix_export::YearContents contents = diarix_export::ParseYear(file, year, from, to);
  if (!contents.error.empty()) {
    FUZZ_CHECK(year < 1583);
    FUZZ_CHECK(contents.days.empty());
    return 0;
  }
  FUZZ_CHECK(year >= 1583);
  const std::size_t records = file.size() / storage::kRecordSize;
  const std::size_t year_records =
      static_cast<std::size_t>(storage::GeneratedRecordCount(year) - 2 * storage::kLinesPerDay);
  if (records < year_records) {
    FUZZ_CHECK(contents.damaged_at_record.has_value());
    FUZZ_CHECK(static_cast<std::size_t>(*contents.damaged_at_record) == records);
  } else {
    FUZZ_CHECK(!contents.damaged_at_record.has_value());
  }

  const diarix_export::Day* previous = nullptr;
  for (const diarix_export::Day& day : contents.days) {
    FUZZ_CHECK(day.date.year == year);
    FUZZ_CHECK(!(day.date < from) && !(to < day.date));
    FUZZ_CHECK(previous == nullptr || previous->date < day.date);
    FUZZ_CHECK(day.weekday >= 0 && day.weekday <= 6);
    FUZZ_CHECK(!day.entries.empty() && day.entries.size() <= storage::kLinesPerDay);
    int line = 0;
    double total = 0;
    for (const diarix_export::Entry& entry : day.entries) {
      FUZZ_CHECK(entry.line > line && entry.line <= storage::kLinesPerDay);
      line = entry.line;
      FUZZ_CHECK(entry.text.size() <= storage::kTextMax);
      FUZZ_CHECK(entry.amount.size() <= storage::kAmountMax);
      FUZZ_CHECK(!entry.text.empty() || !entry.amount.empty());
      FUZZ_CHECK(entry.readable || entry.value == 0);
      total += entry.value;
    }
    FUZZ_CHECK(total == day.total);
    previous = &day;
  }

  for (const auto format : {diarix_export::Format::kCsv, diarix_export::Format::kMarkdown,
                            diarix_export::Format::kJson}) {
    std::ostringstream out;
    diarix_export::DayWriter writer(out, format);
    for (const diarix_export::Day& day : contents.days) writer.Write(day);
    writer.Finish();
    FUZZ_CHECK(out.good());
  }
  return 0;
}
