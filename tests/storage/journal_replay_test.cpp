// SPDX-License-Identifier: MIT
// The journal's write-back of lines whose record another machine changed meanwhile: both lines
// kept, the other machine's in the first line of the day that neither holds.

#include "storage/journal_replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storage/journal.h"
#include "storage/journal_files.h"
#include "tests/support/file_contents.h"
#include "tests/support/temporary_folder.h"

namespace storage {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(JournalReplay, ALineChangedElsewhereMovesPastTheJournalsLinesOfItsDay) {
  test_support::TemporaryFolder temp("journal_replay");
  const auto drives = temp.path() / "drives";
  std::filesystem::create_directories(drives / "drive_c" / "diarix");
  const auto year_path = drives / "drive_c" / "diarix" / "1990";
  Bytes year(static_cast<std::size_t>(GeneratedRecordCount(1990)) * kRecordSize, 0);
  const auto put = [&](int record, std::string_view text) {
    const LineRecord line = FormRecord(text, "");
    std::copy(line.begin(), line.end(),
              year.begin() + static_cast<std::ptrdiff_t>(record) * kRecordSize);
  };
  // 31 January: line 1 was "Alt" when it was typed over; another machine made it "Fremd".
  const int line_one = RecordNumber(31, 1, 1990, 1);
  put(line_one, "Fremd");
  test_support::WriteBytes(year_path, year);

  const auto journal_files = MakePosixJournalFiles(temp.path() / "state");
  Journal journal(*journal_files);
  ASSERT_EQ(journal.Append({"drive_c/diarix/1990", static_cast<std::uint32_t>(line_one),
                            FormRecord("Alt", ""), FormRecord("Neu", "")}),
            IoResult::kOk);
  ASSERT_EQ(journal.Append({"drive_c/diarix/1990", static_cast<std::uint32_t>(line_one + 1),
                            EmptyRecord(), FormRecord("Zwei", "")}),
            IoResult::kOk);
  const auto files = MakePosixFileSystem();

  const auto outcomes = ReplayJournal(journal, *files, drives, {}, {});

  ASSERT_EQ(outcomes.size(), 1U);
  EXPECT_EQ(outcomes[0].written, 2);
  EXPECT_EQ(outcomes[0].moved, 1);
  EXPECT_EQ(outcomes[0].unplaced, 0);
  EXPECT_EQ(outcomes[0].rescued, 0);
  put(line_one, "Neu");
  put(line_one + 1, "Zwei");
  put(line_one + 2, "Fremd");
  EXPECT_EQ(test_support::ReadBytes(year_path), year);
  EXPECT_TRUE(journal.Empty());
}

}  // namespace
}  // namespace storage
