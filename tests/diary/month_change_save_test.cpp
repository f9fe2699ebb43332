// SPDX-License-Identifier: MIT
// A month that cannot be written back is not given up: the command that was leaving it stays on
// the day shown, with its lines in memory, and a later save writes them.

#include <vector>

#include "diary_fixture.h"
#include "storage/faulty_file_system.h"

namespace diary::testing {
namespace {

using Op = storage::FaultyFileSystem::Operation;

class MonthChangeSaveTest : public DiaryTest {
 protected:
  void SetUp() override {
    DiaryTest::SetUp();
    MakeYearFile(1990);
    faulty_ = std::make_unique<storage::FaultyFileSystem>(*files_);
    UseFileSystem(*faulty_);
  }
  // On 31 January: a new text typed on line 2, then `leave` (keys that leave the month).
  void TypeOnLineTwoThen(const std::vector<std::uint8_t>& leave) {
    auto& c = StartConsole({1990, 1, 31, 3});
    c.QueueExtended(kDown);
    c.QueueKey(kEnter);
    c.QueueKeys("Neu");
    c.QueueKey(kEnter);
    for (auto key : leave) c.QueueKey(key);
    keys_before_leaving_ = 7;
  }
  std::string StoredText(int day, int month, int line) {
    const auto bytes = RecordOf(FileBytes(1990), storage::RecordNumber(day, month, 1990, line));
    storage::LineRecord record{};
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return storage::SplitRecord(record).text.str();
  }
  int Flashes() { return CountTone(con().Tones(), {200, 500}); }

  std::unique_ptr<storage::FaultyFileSystem> faulty_;
  std::size_t keys_before_leaving_ = 0;
};

TEST_F(MonthChangeSaveTest, NextDayStaysOnTheDayWhenTheMonthCannotBeWritten) {
  faulty_->FailNth(Op::kWrite, 1, console::kIoWriteFailed);
  TypeOnLineTwoThen({0, kEnd, 0, kEnd});
  console::SystemDate after_first_end{};
  std::string line_two_after_first_end;
  int month_held = 0;
  con().SetBeforeReadKey([&](std::size_t read) {
    if (read != keys_before_leaving_ + 2) return;
    after_first_end = con().GetSystemDate();
    line_two_after_first_end = diary().book.Line(31, 2).text.str();
    month_held = diary().book.month;
  });

  EXPECT_EQ(RunDiary(), 0);

  // The failed save flashed and the diary stayed on 31 January with the new line.
  EXPECT_EQ(after_first_end.month, 1);
  EXPECT_EQ(after_first_end.day, 31);
  EXPECT_EQ(month_held, 1);
  EXPECT_EQ(line_two_after_first_end, "Neu");
  EXPECT_EQ(Flashes(), 1);
  // The second End wrote January, line included, and went on into February.
  EXPECT_EQ(StoredText(31, 1, 2), "Neu");
}

TEST_F(MonthChangeSaveTest, TheScreenStillShowsTheDayAfterAFailedSave) {
  faulty_->FailNth(Op::kWrite, 1, console::kIoWriteFailed);
  TypeOnLineTwoThen({0, kEnd});
  EXPECT_EQ(RunDiary(), 0);
  EXPECT_EQ(TextAt(25, 64, console::kLightGreen, 3), "Neu");
  // The header of 31 January, not of 1 February, stands in the top box.
  EXPECT_EQ(diary().screen.date_header, "Mittwoch, 31. 1.1990");
}

TEST_F(MonthChangeSaveTest, ADateInAnotherMonthStaysOnTheDayWhenTheMonthCannotBeWritten) {
  faulty_->FailNth(Op::kSync, 1, console::kIoWriteFailed);
  std::vector<std::uint8_t> keys = {0, kF1};
  for (char c : std::string("15031990")) keys.push_back(static_cast<std::uint8_t>(c));
  TypeOnLineTwoThen(keys);
  console::SystemDate after_entry{};
  con().SetBeforeReadKey([&](std::size_t read) {
    if (read == keys_before_leaving_ + 10) after_entry = con().GetSystemDate();
  });

  EXPECT_EQ(RunDiary(), 0);

  EXPECT_EQ(after_entry.month, 1);
  EXPECT_EQ(after_entry.day, 31);
  EXPECT_EQ(Flashes(), 1);
  // Quitting then saved January with the new line.
  EXPECT_EQ(StoredText(31, 1, 2), "Neu");
}

}  // namespace
}  // namespace diary::testing
