// SPDX-License-Identifier: MIT
#include "storage/year_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace storage {
namespace {

namespace chr = std::chrono;

// A record written byte by byte: length byte, then the characters from offset 1.
LineRecord RawRecord(std::uint8_t length, std::string_view chars) {
  // Bytes behind the characters stay 0. The length is stored unchecked, so a test can build a
  // record whose length byte disagrees with its content.
  LineRecord record{};
  record[0] = length;
  // Byte 0 is taken by the length, so at most 69 characters fit; longer input is cut without an
  // error.
  for (std::size_t i = 0; i < chars.size() && i + 1 < kRecordSize; ++i)
    record[i + 1] = static_cast<std::uint8_t>(chars[i]);
  return record;
}

TEST(YearFile, RecordNumbersCountFourteenLinesPerDayFromNewYear) {
  struct Case {
    int day, month, year, line, record;
  };
  // The record is (days since 1 January) x 14 + line - 1. 1 March is day 59 counted from 0 in
  // 1990, giving 826, and day 60 in the leap year 1992, giving 840.
  const Case cases[] = {
      {1, 1, 1990, 1, 0},       {1, 1, 1990, 14, 13},     {2, 1, 1990, 1, 14},
      {1, 3, 1990, 1, 826},     {1, 3, 1992, 1, 840},     {31, 12, 1990, 14, 5109},
      {31, 12, 1992, 14, 5123}, {31, 12, 2100, 14, 5109},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.day) + "." + std::to_string(c.month) + "." +
                 std::to_string(c.year) + " line " + std::to_string(c.line));
    EXPECT_EQ(RecordNumber(c.day, c.month, c.year, c.line), c.record);
  }
  EXPECT_EQ(RecordNumber(1, 1, 1582, 1), -1);  // 1 January 1582 lies before the reform
}

TEST(YearFile, GeneratedFileHoldsTheYearAndTwoSpareDays) {
  // (365 + 2) x 14 = 5138 records, and (366 + 2) x 14 = 5152 in a leap year.
  EXPECT_EQ(GeneratedRecordCount(1990), 5138);
  EXPECT_EQ(GeneratedRecordCount(1990) * static_cast<int>(kRecordSize), 359660);
  EXPECT_EQ(GeneratedRecordCount(1992), 5152);
  EXPECT_EQ(GeneratedRecordCount(1992) * static_cast<int>(kRecordSize), 360640);
  // The century rule: 2000 is a leap year because 400 divides it, 2100 is not.
  EXPECT_EQ(GeneratedRecordCount(2000), 5152);
  EXPECT_EQ(GeneratedRecordCount(2100), 5138);
  EXPECT_EQ(GeneratedRecordCount(1582), 0);
}

TEST(YearFile, MonthRangesOfTheEdgeCases) {
  struct Case {
    int month, year;
    MonthRange range;
  };
  // Ranges are half open, so end is the first record of the next month: January 1990 has 31 x 14 =
  // 434 records, and February adds 28 x 14 = 392 to end at 826.
  const Case cases[] = {
      {1, 1990, {0, 434}},
      {2, 1990, {434, 826}},
      {12, 1990, {4676, 5110}},
      {12, 1992, {4690, 5124}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.month) + "." + std::to_string(c.year));
    EXPECT_EQ(ComputeMonthRange(c.month, c.year, c.year), c.range);
  }
  EXPECT_EQ(ComputeMonthRange(1, 1500, 1500), MonthRange{});
}

// Every month's range follows the previous one without a gap and is 14 records per day long,
// so the year ends at 14 x (days of the year) and the two spare days are never touched.
TEST(YearFile, MonthRangesTileTheYear) {
  for (const int year : {1990, 1992, 2000, 2100}) {
    int expected_first = 0;
    for (int month = 1; month <= 12; ++month) {
      SCOPED_TRACE(std::to_string(month) + "." + std::to_string(year));
      const auto ym = chr::year(year) / chr::month(static_cast<unsigned>(month));
      // The month's length comes from the calendar in chrono, so the expected value does not rest
      // on the arithmetic under test.
      const int days = static_cast<int>(static_cast<unsigned>((ym / chr::last).day()));
      const MonthRange range = ComputeMonthRange(month, year, year);
      EXPECT_EQ(range.first, expected_first);
      EXPECT_EQ(range.end - range.first, kLinesPerDay * days);
      expected_first = range.end;
    }
    // After December expected_first is the end of the year, which leaves 28 records for the two
    // spare days.
    EXPECT_EQ(expected_first, GeneratedRecordCount(year) - 2 * kLinesPerDay);
  }
}

TEST(YearFile, SplitRecordSeparatesTextAndAmount) {
  const std::string sep(1, kLineSeparator);
  struct Case {
    const char* what;
    LineRecord record;
    std::string text;
    std::string amount;
    bool has_text;
  };
  // The length byte L counts the text, the separator and the amount, but not itself: "Hallo" and
  // "-12.50" give 5 + 1 + 6 = 12. Only the first separator splits, so a second one stays in the
  // amount. With L = 70 the seventh digit has no room in the record, and the amount comes back as
  // "123456".
  const Case cases[] = {
      {"generator's empty record", EmptyRecord(), "", "", false},
      {"diary's empty line", RawRecord(1, sep), "", "", true},
      {"text and amount", RawRecord(12, "Hallo" + sep + "-12.50"), "Hallo", "-12.50", true},
      {"bytes after L are ignored", RawRecord(4, "ab" + sep + "1" + "99999"), "ab", "1", true},
      {"no separator: first 7 as amount", RawRecord(9, "123456789"), "", "1234567", false},
      {"amount cut to 7", RawRecord(12, "x" + sep + "1234567890"), "x", "1234567", true},
      {"first 127 is the separator", RawRecord(5, "a" + sep + "b" + sep + "c"), "a",
       "b" + sep + "c", true},
      // A 62 + 7 line written whole says L = 70 but holds only 69 characters.
      {"L = 70", RawRecord(70, std::string(62, 'T') + sep + "1234567"), std::string(62, 'T'),
       "123456", true},
      // L far beyond the record: only the 69 characters held count, so the amount is 3 long.
      {"L = 255", RawRecord(255, std::string(65, 'T') + sep + "123"), std::string(62, 'T'), "123",
       true},
      {"L = 200 without separator", RawRecord(200, std::string(69, '7')), "", "7777777", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RecordContents contents = SplitRecord(c.record);
    EXPECT_EQ(contents.text, c.text);
    EXPECT_EQ(contents.amount, c.amount);
    // An empty text alone does not tell a diary's empty line from a record without a separator;
    // has_text does.
    EXPECT_EQ(contents.has_text, c.has_text);
  }
}

TEST(YearFile, FormRecordLaysOutTextSeparatorAmountAndZeros) {
  // A Text of 5 and an Amount of 6: L = 12, the separator at offset 6.
  const LineRecord record = FormRecord("Hallo", "-12.50");
  EXPECT_EQ(record[0], 12);
  EXPECT_EQ(std::string(record.begin() + 1, record.begin() + 6), "Hallo");
  EXPECT_EQ(record[6], 127);
  EXPECT_EQ(std::string(record.begin() + 7, record.begin() + 13), "-12.50");
  // Offset 13 is L + 1, the first byte behind the content.
  for (std::size_t i = 13; i < kRecordSize; ++i) EXPECT_EQ(record[i], 0) << "byte " << i;

  const LineRecord empty_line = FormRecord("", "");
  // An empty line still stores its separator, so L is 1 and the record differs from the all-zero
  // EmptyRecord.
  EXPECT_EQ(empty_line[0], 1);
  EXPECT_EQ(empty_line[1], 127);

  for (const std::uint8_t byte : EmptyRecord()) EXPECT_EQ(byte, 0);
}

TEST(YearFile, FullLineKeepsTheAmountWholeAndCutsTheText) {
  struct Case {
    std::size_t text_length, amount_length;
    std::size_t stored_text, length_byte;
  };
  // Text, separator and amount share 69 bytes. 62 + 1 + 7 = 70 is one too many, so the text gives
  // up its last character and 61 are stored; 62 + 1 + 6 = 69 just fits. Without an amount the
  // separator still counts: 62 + 1 = 63.
  const Case cases[] = {
      {62, 7, 61, 69}, {62, 6, 62, 69},  {61, 7, 61, 69},
      {62, 0, 62, 63}, {80, 10, 61, 69},  // longer than a DiaryLine holds: cut to 62 and 7 first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.text_length) + " + " + std::to_string(c.amount_length));
    std::string text;
    // Running letters make a cut at the wrong end visible, which a text of one repeated character
    // would hide.
    for (std::size_t i = 0; i < c.text_length; ++i) text += static_cast<char>('A' + i % 26);
    const std::string amount = std::string("-123.45678").substr(0, c.amount_length);
    const LineRecord record = FormRecord(text, amount);
    EXPECT_EQ(record[0], c.length_byte);
    const RecordContents back = SplitRecord(record);
    EXPECT_EQ(back.text, text.substr(0, c.stored_text));
    // substr leaves amounts of up to 7 characters as they are and turns the one of 10 into
    // "-123.45".
    EXPECT_EQ(back.amount, amount.substr(0, kAmountMax));
  }
}

TEST(YearFile, RecordsRoundTripCodePage437Bytes) {
  // "Brötchen" and "Müsli" in code page 437, with bytes up to 255.
  const std::string text = "Br\x94tchen, M\x81sli \xe1\xff";
  // The last byte, 0xFF, would become 127, the separator, if its top bit were lost, and the text
  // would then split too early.
  const LineRecord record = FormRecord(text, "3,50");
  const RecordContents back = SplitRecord(record);
  EXPECT_TRUE(back.has_text);
  EXPECT_EQ(back.text, text);
  EXPECT_EQ(back.amount, "3,50");
}

}  // namespace
}  // namespace storage
