// SPDX-License-Identifier: MIT
// A month that cannot be written back: with its lines in the journal the command goes on into
// the other month and a later save of the same YearFile writes them back; a line that is in
// memory only keeps the diary on the day shown until a save succeeds.

#include <vector>

#include "diary_fixture.h"
#include "faulty_journal_files.h"
#include "tests/support/faulty_file_system.h"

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
    return DiaryTest::StoredText(day, month, 1990, line);
  }
  int Flashes() { return CountTone(con().Tones(), {200, 500}); }
  // The date and the month held when the key after the first `keys` leaving ones is read.
  void WatchAfterLeaving(std::size_t keys) {
    con().SetBeforeReadKey([this, keys](std::size_t read) {
      if (read != keys_before_leaving_ + keys) return;
      after_leaving_ = con().GetSystemDate();
      month_held_ = diary().Held().Month().month;
      journal_held_line_ = std::filesystem::exists(JournalPath());
    });
  }

  std::unique_ptr<storage::FaultyFileSystem> faulty_;
  std::size_t keys_before_leaving_ = 0;
  console::SystemDate after_leaving_{};
  int month_held_ = 0;
  bool journal_held_line_ = false;
};

TEST_F(MonthChangeSaveTest, NextDayGoesOnAndTheNextSaveWritesTheLineBackFromTheJournal) {
  faulty_->FailNth(Op::kWrite, 1, basics::IoResult::kWriteFailed);
  TypeOnLineTwoThen({0, kEnd});
  WatchAfterLeaving(2);

  EXPECT_EQ(RunDiary(), 0);

  // The failed save flashed and February came on the screen; January's line waited in the
  // journal until the save of February at the exit wrote it back.
  EXPECT_EQ(after_leaving_.month, 2);
  EXPECT_EQ(after_leaving_.day, 1);
  EXPECT_EQ(month_held_, 2);
  EXPECT_TRUE(journal_held_line_);
  EXPECT_EQ(Flashes(), 1);
  EXPECT_EQ(StoredText(31, 1, 2), "Neu");
  EXPECT_FALSE(std::filesystem::exists(JournalPath()));
  EXPECT_EQ(reports_,
            std::vector<std::string>{"diarix: 1 line of 1990 written back from the journal"});
}

TEST_F(MonthChangeSaveTest, AMonthLeftUnwrittenIsSaidAtTheExitInTheSingular) {
  faulty_->FailFrom(Op::kWrite, 1, basics::IoResult::kWriteFailed);
  TypeOnLineTwoThen({0, kEnd});

  EXPECT_EQ(RunDiary(), 1);

  ASSERT_EQ(reports_.size(), 2U);
  EXPECT_EQ(reports_[1], "diarix: 1 line of January 1990 is not in " + (folder_ / "1990").string() +
                             " yet; it is in the journal " + JournalPath().string() +
                             " and will be written by the next start that can");
}

TEST_F(MonthChangeSaveTest, BackInTheMonthItsLinesComeFromTheJournal) {
  faulty_->FailNth(Op::kWrite, 1, basics::IoResult::kWriteFailed);
  TypeOnLineTwoThen({0, kEnd, 0, kHome});
  std::string shown_back_in_january;
  con().SetBeforeReadKey([&](std::size_t read) {
    if (read == keys_before_leaving_ + 4)
      shown_back_in_january =
          console::BitmapTextAt(con().surface(), 25, 64, console::kLightGreen, 3);
  });

  EXPECT_EQ(RunDiary(), 0);

  // The file did not have the line when January was read again; the journal did.
  EXPECT_EQ(shown_back_in_january, "Neu");
  EXPECT_EQ(StoredText(31, 1, 2), "Neu");
  EXPECT_FALSE(std::filesystem::exists(JournalPath()));
}

TEST_F(MonthChangeSaveTest, ADateInAnotherMonthGoesOnAfterAFailedSave) {
  faulty_->FailNth(Op::kSync, 1, basics::IoResult::kWriteFailed);
  TypeOnLineTwoThen(Ext(kF1) + Keys("15031990"));
  WatchAfterLeaving(10);

  EXPECT_EQ(RunDiary(), 0);

  EXPECT_EQ(after_leaving_.month, 3);
  EXPECT_EQ(after_leaving_.day, 15);
  EXPECT_EQ(Flashes(), 1);
  // The unsynced records were there; the exit's save made them durable and left the journal
  // empty without writing the line a second time.
  EXPECT_EQ(StoredText(31, 1, 2), "Neu");
  EXPECT_FALSE(std::filesystem::exists(JournalPath()));
  EXPECT_TRUE(reports_.empty());
}

// Without a journal to hold the line, leaving the month would drop it: the diary stays.
class MonthChangeWithoutJournalTest : public MonthChangeSaveTest {
 protected:
  void SetUp() override {
    MonthChangeSaveTest::SetUp();
    journal_faults_ = std::make_unique<FaultyJournalFiles>(journal_files_ref());
    journal_faults_->FailAppendsFrom(1, basics::IoResult::kWriteFailed);
    UseJournalFiles(*journal_faults_);
  }
  std::unique_ptr<FaultyJournalFiles> journal_faults_;
};

TEST_F(MonthChangeWithoutJournalTest, NextDayStaysOnTheDayAndTheScreenStillShowsIt) {
  faulty_->FailNth(Op::kWrite, 1, basics::IoResult::kWriteFailed);
  TypeOnLineTwoThen({0, kEnd, 0, kEnd});
  std::string line_two{};
  con().SetBeforeReadKey([&](std::size_t read) {
    if (read != keys_before_leaving_ + 2) return;
    after_leaving_ = con().GetSystemDate();
    month_held_ = diary().Held().Month().month;
    line_two = console::BitmapTextAt(con().surface(), 25, 64, console::kLightGreen, 3);
  });

  EXPECT_EQ(RunDiary(), 0);

  // One flash for the journal, one for the save; the day and its line stayed on the screen.
  EXPECT_EQ(Flashes(), 2);
  EXPECT_EQ(after_leaving_.month, 1);
  EXPECT_EQ(after_leaving_.day, 31);
  EXPECT_EQ(month_held_, 1);
  EXPECT_EQ(line_two, "Neu");
  // The second End wrote January, line included, and went on into February, which the exit
  // wrote back.
  const auto bytes = FileBytes(1990);
  EXPECT_EQ(StoredText(31, 1, 2), "Neu");
  EXPECT_TRUE(AllWrittenByDiary(bytes, 434, 826));
}

TEST_F(MonthChangeWithoutJournalTest, ADateInAnotherMonthStaysOnTheDay) {
  faulty_->FailNth(Op::kSync, 1, basics::IoResult::kWriteFailed);
  TypeOnLineTwoThen(Ext(kF1) + Keys("15031990"));
  WatchAfterLeaving(10);

  EXPECT_EQ(RunDiary(), 0);

  EXPECT_EQ(after_leaving_.month, 1);
  EXPECT_EQ(after_leaving_.day, 31);
  EXPECT_EQ(HeaderMask(screen()), ReferenceHeader({1990, 1, 31, 3}));  // Mittwoch, 31. 1.1990
  // Quitting then saved January with the new line.
  EXPECT_EQ(StoredText(31, 1, 2), "Neu");
}

}  // namespace
}  // namespace diary::testing
