// SPDX-License-Identifier: MIT
#pragma once
// The year file: one file per year of 70-byte line records, 14 per day in date order from
// 1 January. A record is a length byte L and up to 69 characters; the diary's line string is
// Text, the separator byte 127, then Amount.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "basics/pascal_string.h"

namespace storage {

inline constexpr std::size_t kRecordSize = 70;
inline constexpr int kLinesPerDay = 14;
inline constexpr char kLineSeparator = '\x7f';
inline constexpr std::size_t kTextMax = 62;
inline constexpr std::size_t kAmountMax = 7;

using LineRecord = std::array<std::uint8_t, kRecordSize>;
using Text = basics::PascalString<kTextMax>;
using Amount = basics::PascalString<kAmountMax>;

struct DiaryLine {
  Text text;
  Amount amount;
  bool InUse() const { return !text.empty() || !amount.empty(); }
  friend bool operator==(const DiaryLine&, const DiaryLine&) = default;
};

// Record number of line `line` (1..14) of (day, month, year) in the file of `year`; -1 for a date
// the calendar cannot count (up to 15 October 1582).
int RecordNumber(int day, int month, int year, int line);
// Days a YearFile of `year` holds: 1 January of the year through 2 January of the next, both
// included (367 or 368); 0 for a year the calendar cannot count (before 1583).
long YearFileDays(int year);
// Records the generator writes for `year`: (days in the year + 2) x 14; 0 for a year the
// calendar cannot count.
int GeneratedRecordCount(int year);

// The records of a month in the file of `file_year`: first up to, not including, end. An empty
// range {0, 0} when the calendar cannot count the dates or the numbers do not fit 16 bits.
struct MonthRange {
  std::int16_t first = 0;
  std::int16_t end = 0;
  friend bool operator==(const MonthRange&, const MonthRange&) = default;
};
MonthRange ComputeMonthRange(int month, int year, int file_year);

// What a record holds. Without a separator the whole string (cut to 7) is the Amount and no Text
// is taken (has_text false: the reader keeps the Text it had).
struct RecordContents {
  Text text;
  Amount amount;
  bool has_text = false;
};
// A LineRecord, or the bytes of one where they stand in a whole file read.
RecordContents SplitRecord(std::span<const std::uint8_t, kRecordSize> record);
// The same as views into the record's bytes, already cut to what a Text and an Amount hold:
// for a reader that copies them once, straight to where they go.
struct RecordView {
  std::string_view text;
  std::string_view amount;
  bool has_text = false;
};
RecordView ViewRecord(std::span<const std::uint8_t, kRecordSize> record);

// The record of a DiaryLine: Text, separator, Amount. A 62-character Text with a 7-character
// Amount does not fit into 69 characters: the Amount is kept whole and the Text cut to 61.
// The bytes after the line string are zero.
LineRecord FormRecord(std::string_view text, std::string_view amount);

// The generator's empty record: every byte 0.
LineRecord EmptyRecord();

}  // namespace storage
