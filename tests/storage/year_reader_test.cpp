// SPDX-License-Identifier: MIT
// The reader of whole year files read through the diary's file system, against the same reader
// by path (which the export's tests cover in full): the same days from the same bytes, a short
// or long file reported alike, and a failing read of the file system as the end of the file.

#include "storage/year_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "storage/file_system.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/file_contents.h"
#include "tests/support/temporary_folder.h"

namespace storage {
namespace {

using basics::IoResult;
using Op = FaultyFileSystem::Operation;

constexpr Date kAll{0, 0, 0};
constexpr Date kNever{9999, 12, 31};

// The lines of the days read: "1990-03-05 2 text|amount" each.
std::vector<std::string> LinesOf(const YearContents& contents) {
  std::vector<std::string> lines;
  for (const Day& day : contents.days)
    for (const Entry& entry : day.entries)
      lines.push_back(std::to_string(day.date.year) + "-" + std::to_string(day.date.month) + "-" +
                      std::to_string(day.date.day) + " " + std::to_string(entry.line) + " " +
                      entry.text.str() + "|" + entry.amount.str());
  return lines;
}

class YearReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_.assign(static_cast<std::size_t>(GeneratedRecordCount(1992)) * kRecordSize, 0);
    Put(1, 1, 1, "Neujahr", "1.00");
    Put(29, 2, 14, "Schalttag", "");
    Put(31, 12, 3, "", "-5");
    Put(1, 1 + 12, 1, "never read: 1 January of the next year", "");
    files_ = MakePosixFileSystem();
  }
  // Puts a line of 1992 into the bytes; month 13 is January of the next year's spare days.
  void Put(int day, int month, int line, std::string_view text, std::string_view amount) {
    const int record =
        month == 13 ? (366 * kLinesPerDay + line - 1) : RecordNumber(day, month, 1992, line);
    const auto formed = FormRecord(text, amount);
    std::copy(formed.begin(), formed.end(),
              bytes_.begin() + static_cast<std::ptrdiff_t>(record) * kRecordSize);
  }
  std::filesystem::path Write(std::size_t size) {
    const auto path = folder_.path() / "1992";
    bytes_.resize(size, 0);
    test_support::WriteBytes(path, bytes_);
    return path;
  }

  test_support::TemporaryFolder folder_{"year-reader"};
  std::vector<std::uint8_t> bytes_;
  std::unique_ptr<FileSystem> files_;
};

TEST_F(YearReaderTest, ReadsTheSameDaysThroughTheFileSystemAsByPath) {
  const auto path = Write(bytes_.size());
  YearReader by_path, through_files;
  const std::vector<std::string> expected = {"1992-1-1 1 Neujahr|1.00", "1992-2-29 14 Schalttag|",
                                             "1992-12-31 3 |-5"};
  EXPECT_EQ(LinesOf(by_path.Read(path, 1992, kAll, kNever)), expected);
  EXPECT_EQ(LinesOf(through_files.Read(*files_, path, 1992, kAll, kNever)), expected);
  // A range, read into the memory of the read before.
  const auto& february = through_files.Read(*files_, path, 1992, {1992, 2, 1}, {1992, 2, 29});
  EXPECT_EQ(LinesOf(february), (std::vector<std::string>{"1992-2-29 14 Schalttag|"}));
  EXPECT_EQ(february.days.front().weekday, 6);  // a Saturday
  EXPECT_FALSE(february.damaged_at_record || february.too_long);
}

TEST_F(YearReaderTest, AShortOrLongFileIsReportedAsByPath) {
  struct Case {
    const char* name;
    std::size_t size;
    std::optional<int> damaged_at;
    bool too_long;
  };
  const std::size_t year = 366u * kLinesPerDay * kRecordSize;
  const std::vector<Case> cases = {
      {"generated", year + 28 * kRecordSize, std::nullopt, false},
      {"the year only", year, std::nullopt, false},
      {"ends in a record", 100 * kRecordSize + 30, 100, false},
      {"empty", 0, 0, false},
      {"longer than a year file", year + 40 * kRecordSize, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const auto path = Write(c.size);
    YearReader by_path, through_files;
    const auto& expected = by_path.Read(path, 1992, kAll, kNever);
    const auto& read = through_files.Read(*files_, path, 1992, kAll, kNever);
    EXPECT_EQ(read.damaged_at_record, c.damaged_at);
    EXPECT_EQ(read.damaged_at_record, expected.damaged_at_record);
    EXPECT_EQ(read.too_long, c.too_long);
    EXPECT_EQ(read.too_long, expected.too_long);
    EXPECT_EQ(LinesOf(read), LinesOf(expected));
  }
}

TEST_F(YearReaderTest, AFileThatCannotBeOpenedOrReadIsNamedSo) {
  YearReader reader;
  const auto& missing = reader.Read(*files_, folder_.path() / "1992", 1992, kAll, kNever);
  EXPECT_NE(missing.error.find("cannot be opened"), std::string::npos) << missing.error;
  EXPECT_TRUE(missing.days.empty());

  // Read through a file system whose 200th read of a record fails: the file ends there for the
  // reader, as a short file would, and the days before it are read.
  const auto path = Write(bytes_.size());
  FaultyFileSystem faulty(*files_);
  faulty.FailNth(Op::kRead, 200, IoResult::kReadFailed);
  const auto& cut = reader.Read(faulty, path, 1992, kAll, kNever);
  EXPECT_EQ(cut.damaged_at_record, 199);
  EXPECT_EQ(LinesOf(cut), (std::vector<std::string>{"1992-1-1 1 Neujahr|1.00"}));
  EXPECT_TRUE(cut.error.empty());

  FaultyFileSystem refusing(*files_);
  refusing.FailNth(Op::kOpen, 1, IoResult::kAccessDenied);
  EXPECT_FALSE(reader.Read(refusing, path, 1992, kAll, kNever).error.empty());
}

}  // namespace
}  // namespace storage
