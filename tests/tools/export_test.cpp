// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "basics/code_page_437.h"
#include "basics/number_conversions.h"
#include "storage/year_file.h"
#include "storage/year_reader.h"
#include "tests/support/temporary_folder.h"
#include "tools/export/export_formats.h"

namespace {

namespace fs = std::filesystem;
using diarix_export::Date;
using diarix_export::Day;
using diarix_export::Entry;

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream out(path_, std::ios::binary);
    const auto empty = storage::EmptyRecord();
    for (int i = 0; i < storage::GeneratedRecordCount(1990); ++i)
      out.write(reinterpret_cast<const char*>(empty.data()), storage::kRecordSize);
  }

  void Put(int day, int month, int line, std::string_view text, std::string_view amount) {
    PutRecord(storage::RecordNumber(day, month, 1990, line), storage::FormRecord(text, amount));
  }
  void PutRecord(int record, const storage::LineRecord& bytes) {
    std::fstream io(path_, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(record * static_cast<std::streamoff>(storage::kRecordSize));
    io.write(reinterpret_cast<const char*>(bytes.data()), storage::kRecordSize);
  }
  diarix_export::YearContents Read(Date from = {0, 0, 0}, Date to = {9999, 12, 31}) {
    return diarix_export::ReadYear(path_, 1990, from, to);
  }

  const test_support::TemporaryFolder temp_{"export"};
  const fs::path path_ = temp_.path() / "1990";
};

// A small year: umlauts (code page 437), amounts as the editor stores them, an unreadable
// amount, a line with only an amount, an empty day between, and the 62 + 7 line.
TEST_F(ExportTest, WritesCsvMarkdownAndJsonOfTheDaysInUse) {
  Put(1, 1, 1, "K\x84se und M\x81sli", "12.5");  // Käse und Müsli
  Put(1, 1, 2,
      "Stra\xe1"
      "e, \"Nr\" 5",
      "-2.5");                                    // Straße, "Nr" 5
  Put(1, 1, 4, "", "1,5");                        // unreadable: the comma stayed
  Put(3, 1, 1, std::string(62, 'x'), "1234.56");  // stored as 61 x and the whole amount
  const auto year = Read();
  ASSERT_FALSE(year.damaged_at_record);
  ASSERT_EQ(year.days.size(), 2u);

  std::ostringstream csv;
  diarix_export::WriteCsv(csv, year.days);
  EXPECT_EQ(csv.str(),
            "date,line,text,amount,value,unreadable\r\n"
            "1990-01-01,1,K\u00e4se und M\u00fcsli,12.5,12.50,0\r\n"
            "1990-01-01,2,\"Stra\u00dfe, \"\"Nr\"\" 5\",-2.5,-2.50,0\r\n"
            "1990-01-01,4,,\"1,5\",,1\r\n"
            "1990-01-03,1," +
                std::string(61, 'x') + ",1234.56,1234.56,0\r\n");

  std::ostringstream markdown;
  diarix_export::WriteMarkdown(markdown, year.days);
  EXPECT_EQ(markdown.str(),
            "## Montag, 1. 1.1990\n\n"
            "| Zeile | Text | Betrag |\n|---:|---|---:|\n"
            "| 1 | K\u00e4se und M\u00fcsli | 12.50 |\n"
            "| 2 | Stra\u00dfe, \"Nr\" 5 | -2.50 |\n"
            "| 4 |  | 0.00 |\n"
            "\n**Summe: 10.00**\n"
            "\n## Mittwoch, 3. 1.1990\n\n"
            "| Zeile | Text | Betrag |\n|---:|---|---:|\n"
            "| 1 | " +
                std::string(61, 'x') +
                " | 1234.56 |\n"
                "\n**Summe: 1234.56**\n");

  std::ostringstream json;
  diarix_export::WriteJson(json, year.days);
  EXPECT_EQ(json.str(),
            "[\n"
            "  {\"date\": \"1990-01-01\", \"header\": \"Montag, 1. 1.1990\", \"lines\": ["
            "{\"line\": 1, \"text\": \"K\u00e4se und M\u00fcsli\", \"amount\": \"12.5\", "
            "\"value\": 12.50, \"unreadable\": false}, "
            "{\"line\": 2, \"text\": \"Stra\u00dfe, \\\"Nr\\\" 5\", \"amount\": \"-2.5\", "
            "\"value\": -2.50, \"unreadable\": false}, "
            "{\"line\": 4, \"text\": \"\", \"amount\": \"1,5\", \"value\": 0.00, "
            "\"unreadable\": true}], \"total\": 10.00},\n"
            "  {\"date\": \"1990-01-03\", \"header\": \"Mittwoch, 3. 1.1990\", \"lines\": ["
            "{\"line\": 1, \"text\": \"" +
                std::string(61, 'x') +
                "\", \"amount\": \"1234.56\", "
                "\"value\": 1234.56, \"unreadable\": false}], \"total\": 1234.56}\n"
                "]\n");
}

TEST_F(ExportTest, ReadsOnlyTheDaysOfTheYearAndTheRangeAsked) {
  Put(31, 12, 14, "Silvester", "");
  Put(15, 6, 3, "Juni", "");
  // The spare records after 31 December (1 and 2 January of the next year) are never read.
  PutRecord(storage::GeneratedRecordCount(1990) - 1, storage::FormRecord("spare", "9"));
  const auto all = Read();
  ASSERT_EQ(all.days.size(), 2u);
  EXPECT_EQ(all.days[1].date, (Date{1990, 12, 31}));
  EXPECT_EQ(all.days[1].entries[0].line, 14);
  const auto june = Read({1990, 6, 1}, {1990, 6, 30});
  ASSERT_EQ(june.days.size(), 1u);
  EXPECT_EQ(june.days[0].entries[0].text, "Juni");
}

TEST_F(ExportTest, ReportsWhereADamagedFileEndsAndKeepsWhatComesBefore) {
  Put(2, 1, 1, "vorher", "1");
  Put(20, 1, 1, "danach", "2");
  // Cut the file in the middle of line 3 of 10 January.
  const int cut = storage::RecordNumber(10, 1, 1990, 3);
  fs::resize_file(path_, static_cast<std::uintmax_t>(cut) * storage::kRecordSize + 30);
  const auto year = Read();
  ASSERT_TRUE(year.damaged_at_record);
  EXPECT_EQ(*year.damaged_at_record, cut);
  ASSERT_EQ(year.days.size(), 1u);
  EXPECT_EQ(year.days[0].entries[0].text, "vorher");
}

TEST_F(ExportTest, ARecordWithoutSeparatorIsAnAmountAsTheDiaryReadsIt) {
  storage::LineRecord legacy{};
  legacy[0] = 3;
  legacy[1] = '4';
  legacy[2] = '.';
  legacy[3] = '5';
  PutRecord(storage::RecordNumber(5, 1, 1990, 2), legacy);
  const auto year = Read();
  ASSERT_EQ(year.days.size(), 1u);
  EXPECT_EQ(year.days[0].entries[0].text, "");
  EXPECT_EQ(year.days[0].entries[0].amount, "4.5");
  EXPECT_DOUBLE_EQ(year.days[0].total, 4.5);
}

// A character the CSV writer does not take as it is, and what it becomes inside a field.
struct CsvSpecial {
  const char* name;
  char byte;          // code page 437
  const char* field;  // its UTF-8 in the field, a quote doubled
  bool quoted;        // it makes the field quoted
};

void PrintTo(const CsvSpecial& special, std::ostream* os) {
  *os << special.name;
}

constexpr CsvSpecial kCsvSpecials[] = {
    {"Quote", '"', "\"\"", true},
    {"Comma", ',', ",", true},
    // Bytes below 32 and 127 are the screen's symbols: a CR or LF byte is no line end.
    {"CarriageReturn", '\r', "\u266a", false},
    {"LineFeed", '\n', "\u25d9", false},
    {"House", '\x7f', "\u2302", false},
    {"Umlaut", '\x84', "\u00e4", false},
    {"SharpS", '\xe1', "\u00df", false},
};

// Where the character stands among plain letters. The writer looks at 1 to 3 characters one by
// one (first, middle, last), at 4 to 7 as two overlapping four-byte words and at 8 or more as
// eight-byte words and an overlapping last one: each place a character could slip past.
struct CsvShape {
  const char* name;
  std::size_t length;
  std::size_t at;
};

void PrintTo(const CsvShape& shape, std::ostream* os) {
  *os << "at " << shape.at << " of " << shape.length;
}

constexpr CsvShape kCsvShapes[] = {
    {"Alone", 1, 0},       {"Len2Last", 2, 1},    {"Len3Middle", 3, 1},    {"Len3Last", 3, 2},
    {"Len4First", 4, 0},   {"Len7Middle", 7, 3},  {"Len7Last", 7, 6},      {"Len8First", 8, 0},
    {"Len11Last", 11, 10}, {"Len16Ninth", 16, 8}, {"Len62Middle", 62, 30}, {"Len62Last", 62, 61},
};

// One day's rows as WriteCsv writes them.
std::string CsvOf(const Day& day) {
  std::ostringstream csv;
  diarix_export::WriteCsv(csv, {day});
  return csv.str();
}

constexpr std::string_view kCsvHead = "date,line,text,amount,value,unreadable\r\n";

class CsvFieldTest : public ::testing::TestWithParam<std::tuple<CsvSpecial, CsvShape>> {};

// The text column, and the amount column where the field fits in an Amount: both are written
// by the same field writer.
TEST_P(CsvFieldTest, QuotesWhereNeededAndWritesTheCharacterInUtf8) {
  const auto& [special, shape] = GetParam();
  std::string cp437;
  std::string field;
  for (std::size_t i = 0; i < shape.length; ++i) {
    const char letter = static_cast<char>('a' + i % 26);
    cp437 += i == shape.at ? special.byte : letter;
    field += i == shape.at ? std::string(special.field) : std::string(1, letter);
  }
  if (special.quoted) field = '"' + field + '"';

  Day day{{1990, 1, 1}, 1, {}, 0};
  day.entries.push_back(Entry{1, storage::Text(cp437), {}, 0, false});
  const bool fits_amount = cp437.size() <= storage::Amount::kCapacity;
  if (fits_amount) day.entries.push_back(Entry{2, {}, storage::Amount(cp437), 0, false});

  std::string expected = std::string(kCsvHead) + "1990-01-01,1," + field + ",,,0\r\n";
  if (fits_amount) expected += "1990-01-01,2,," + field + ",,1\r\n";
  EXPECT_EQ(CsvOf(day), expected);
}

INSTANTIATE_TEST_SUITE_P(EachCharacterAlone, CsvFieldTest,
                         ::testing::Combine(::testing::ValuesIn(kCsvSpecials),
                                            ::testing::ValuesIn(kCsvShapes)),
                         [](const ::testing::TestParamInfo<CsvFieldTest::ParamType>& param) {
                           return std::string(std::get<0>(param.param).name) + "_" +
                                  std::get<1>(param.param).name;
                         });

TEST(CsvField, QuotesBlanksAtTheEndsAndEveryQuote) {
  struct Case {
    const char* cp437;
    const char* field;
  };
  const Case cases[] = {
      {"say \"hi\" ok", "\"say \"\"hi\"\" ok\""},
      {"\"\"", "\"\"\"\"\"\""},
      {" ", "\" \""},
      {" vorn", "\" vorn\""},
      {"hinten ", "\"hinten \""},
      {"Brot und Butter ", "\"Brot und Butter \""},
      {"M\x81sli ", "\"M\u00fcsli \""},  // Müsli
      {"Brot und Butter", "Brot und Butter"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cp437);
    Day day{{1990, 1, 1}, 1, {}, 0};
    day.entries.push_back(Entry{1, storage::Text(c.cp437), {}, 0, false});
    EXPECT_EQ(CsvOf(day), std::string(kCsvHead) + "1990-01-01,1," + c.field + ",,,0\r\n");
  }
}

// Texts of every length with several characters to convert, quote or double, in any mix and
// next to each other (the writer restarts its eight-byte look after each character it converts,
// and counts the quotes on the way), against the field built from Cp437ToUtf8 and the quoting
// rule. The Markdown cell of the same text goes through the same UTF-8 writer.
TEST(CsvField, MixedTextsAsCp437ToUtf8AndTheQuotingRule) {
  std::mt19937 random(1990);
  const std::string often = "\"\",,  \x84\x94\x81\xe1\x7f\r\n\x01\xff|*_`\\";
  for (int round = 0; round < 4000; ++round) {
    const std::size_t length = random() % (storage::Text::kCapacity + 1);
    std::string cp437;
    for (std::size_t i = 0; i < length; ++i) {
      const auto pick = random() % 4;
      cp437 += pick == 0   ? static_cast<char>(random() % 256)
               : pick == 1 ? often[random() % often.size()]
                           : static_cast<char>('a' + random() % 26);
    }
    SCOPED_TRACE(::testing::PrintToString(cp437));
    const std::string utf8 = basics::Cp437ToUtf8(cp437);
    std::string field = utf8;
    if (utf8.find_first_of(",\"") != std::string::npos ||
        (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '))) {
      field.clear();
      for (const char c : utf8) field += c == '"' ? std::string("\"\"") : std::string(1, c);
      field = '"' + field + '"';
    }
    Day day{{1990, 1, 1}, 1, {}, 0};
    day.entries.push_back(Entry{1, storage::Text(cp437), {}, 0, false});
    ASSERT_EQ(CsvOf(day), std::string(kCsvHead) + "1990-01-01,1," + field + ",,,0\r\n");

    std::string cell;
    for (const char c : utf8) {
      if (std::string_view("|\\*_`").find(c) != std::string_view::npos) cell += '\\';
      cell += c;
    }
    std::ostringstream markdown;
    diarix_export::WriteMarkdown(markdown, {day});
    ASSERT_NE(markdown.str().find("| 1 | " + cell + " |  |\n"), std::string::npos)
        << markdown.str();
  }
}

// The export writes an amount that shows as written as its own text, without reading and
// showing its value: for every such amount up to 9999.99 the value shows as that text, and
// amounts written otherwise (a leading zero or blank, one decimal or three, a sign, a comma)
// take the long way.
TEST(ShowsAsWritten, EveryAmountItTakesShowsAsItsOwnText) {
  int mismatches = 0;
  for (int cents = 0; cents <= 999999; ++cents) {
    const std::string amount = std::to_string(cents / 100) + "." +
                               static_cast<char>('0' + cents / 10 % 10) +
                               static_cast<char>('0' + cents % 10);
    ASSERT_TRUE(diarix_export::ShowsAsWritten(amount)) << amount;
    const auto parsed = basics::ParseReal(amount);
    if (parsed.error_position != 0 || diarix_export::FormatValue(parsed.value) != amount) {
      ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
  for (const char* other : {"03.50", "00.00", " 3.50", "3.5", "3.500", "-3.50", "+3.50", "3,50",
                            "3.5x", ".50", "3.", "12345.67", "", "1e2.00"}) {
    EXPECT_FALSE(diarix_export::ShowsAsWritten(other)) << other;
  }
}

TEST(ExportFileNames, YearFilesAndNamesThatBeginWithAYear) {
  struct Case {
    const char* name;
    std::optional<int> year_file;
    std::optional<int> leading;
  };
  const Case cases[] = {
      {"/x/1990", 1990, 1990},
      {"/x/1990.BAK.2", std::nullopt, 1990},
      {"1990-old", std::nullopt, 1990},
      {"/x/19901", std::nullopt, std::nullopt},
      {"/x/LPT1", std::nullopt, std::nullopt},
      {"/x/0000", std::nullopt, std::nullopt},
      {"1582.BAK", std::nullopt, std::nullopt},
      {"/1990/x", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(diarix_export::YearOfFileName(c.name), c.year_file);
    EXPECT_EQ(diarix_export::LeadingYearOfFileName(c.name), c.leading);
  }
}

}  // namespace
