// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "storage/year_file.h"
#include "tests/support/temporary_folder.h"
#include "tools/export/export_formats.h"
#include "tools/export/year_reader.h"

namespace {

namespace fs = std::filesystem;
using diarix_export::Date;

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
