// SPDX-License-Identifier: MIT
// LoadMonth and SaveMonth against real YearFiles, with chosen calls failing: which records are
// read and written, what the status row shows, the sounds, and the block after a failed read.

#include <algorithm>
#include <string>
#include <vector>

#include "diary_fixture.h"
#include "tests/support/faulty_file_system.h"

namespace diary::testing {
namespace {

using console::Tone;
using Op = storage::FaultyFileSystem::Operation;

class MonthBookTest : public DiaryTest {
 protected:
  void SetUp() override {
    DiaryTest::SetUp();
    Reset();
  }
  // A fresh empty YearFile of 1990 and a file system that counts its calls anew.
  void Reset() {
    faulty_ = std::make_unique<storage::FaultyFileSystem>(*files_);
    UseFileSystem(*faulty_);
    MakeYearFile(1990);
  }
  // A diary on `date` set up as the start-up leaves it before its first load.
  void Open(console::SystemDate date) {
    StartConsoleWithSnapshots(date);
    con().OpenGraphics();
    con().ClearScreen();
    diary().book.file_year = date.year;
    diary().book.year_file_name.Assign(std::to_string(date.year));
    diary().session.current_date = con().GetSystemDate();
  }
  void Load() {
    diary().book.first_load = false;
    diary().LoadMonth();
  }
  int Calls(Op op) const { return faulty_->Calls(op); }
  // Yellow pixels on the right of the status row, where EINLESEN and SPEICHERN stand.
  int StatusSlotPixels(const console::Surface& s) {
    int n = 0;
    for (int y = 184; y <= 191; ++y)
      for (int x = 550; x <= 634; ++x) n += s.Pixel(x, y) == console::kYellow ? 1 : 0;
    return n;
  }

  std::unique_ptr<storage::FaultyFileSystem> faulty_;
};

TEST_F(MonthBookTest, FebruaryIsReadAndWrittenInItsRangeOnly) {
  PutLine(1, 2, 1990, 1, "Erster", "1");
  PutLine(28, 2, 1990, 14, "Letzter", "");
  PutLine(31, 1, 1990, 14, "Januar", "2");
  PutLine(1, 3, 1990, 1, "Maerz", "3");
  Open({1990, 2, 10, 6});
  diary().book.Line(30, 1).text.Assign("aus dem alten Monat");

  Load();

  EXPECT_EQ(diary().book.range, (storage::MonthRange{434, 826}));
  EXPECT_EQ(diary().book.month, 2);
  EXPECT_EQ(diary().book.year, 1990);
  EXPECT_FALSE(diary().book.load_failed);
  EXPECT_EQ(Calls(Op::kRead), 392);
  EXPECT_EQ(diary().book.Line(1, 1).text, "Erster");
  EXPECT_EQ(diary().book.Line(1, 1).amount, "1");
  EXPECT_EQ(diary().book.Line(28, 14).text, "Letzter");
  for (int day = 29; day <= 31; ++day)
    for (int line = 1; line <= 14; ++line) EXPECT_FALSE(diary().book.Line(day, line).InUse());
  EXPECT_EQ(StatusSlotPixels(con().surface()), 0);  // EINLESEN erased again

  // A text typed on line 14 of the last day is written and read back.
  const auto before = FileBytes(1990);
  diary().book.Line(28, 14).text.Assign("Neu");
  diary().LoadMonthRange();
  diary().SaveMonth();

  EXPECT_EQ(Calls(Op::kWrite), 392);
  EXPECT_EQ(Calls(Op::kSync), 1);
  const auto after = FileBytes(1990);
  for (int r = 0; r < static_cast<int>(after.size() / 70); ++r) {
    if (r < 434 || r >= 826) {
      ASSERT_EQ(RecordOf(after, r), RecordOf(before, r)) << r;
    }
  }
  EXPECT_EQ(RecordOf(after, storage::RecordNumber(28, 2, 1990, 14)), LineRecordBytes("Neu", ""));
  EXPECT_EQ(RecordOf(after, storage::RecordNumber(2, 2, 1990, 1)), LineRecordBytes("", ""));
  EXPECT_EQ(CountTone(con().Tones(), {440, 100}), 2);
  EXPECT_EQ(StatusSlotPixels(con().surface()), 0);  // SPEICHERN erased again

  diary().book.Clear();
  Load();
  EXPECT_EQ(diary().book.Line(28, 14).text, "Neu");
}

TEST_F(MonthBookTest, TheRangeOnlyFormOpensNothingAndUsesTheMonthTheBookHolds) {
  Open({1990, 1, 31, 3});
  Load();
  const int opens = Calls(Op::kOpen);
  const auto tones = con().Tones().size();
  diary().editor.insert_mode.Assign("INSERT");
  con().SetColor(console::kYellow);
  con().DrawText(570, 184, "INSERT");
  // The date has moved on into February meanwhile.
  diary().session.current_date = {1990, 2, 1, 4};

  diary().book.range = {};
  diary().LoadMonthRange();
  EXPECT_EQ(diary().book.range, (storage::MonthRange{0, 434}));

  EXPECT_EQ(Calls(Op::kOpen), opens);
  EXPECT_EQ(con().Tones().size(), tones);
  EXPECT_EQ(StatusSlotPixels(con().surface()), 0);  // the INSERT label erased
  EXPECT_EQ(diary().book.month, 1);
}

TEST_F(MonthBookTest, AShortFileKeepsWhatWasReadAndBlocksSavingUntilTheNextGoodLoad) {
  PutLine(1, 2, 1990, 1, "Erster", "1");
  PutLine(3, 2, 1990, 1, "Dritter", "2");                         // record 462, beyond the end
  std::filesystem::resize_file(YearFile(1990), (434 + 20) * 70);  // February ends after 20
  Open({1990, 2, 10, 6});

  Load();

  EXPECT_TRUE(diary().book.load_failed);
  EXPECT_EQ(diary().book.Line(1, 1).text, "Erster");
  EXPECT_FALSE(diary().book.Line(3, 1).InUse());
  EXPECT_EQ(CountTone(con().Tones(), {200, 500}), 1);
  EXPECT_EQ(CountTone(con().Tones(), {440, 100}), 0);
  const console::Surface* flash = ScreenAtPause(4000);
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(console::BitmapTextAt(*flash, 556, 184, console::kYellow, 9), "DATEI !!!");

  // Saving is blocked: nothing is opened or drawn.
  const auto bytes = FileBytes(1990);
  const int opens = Calls(Op::kOpen);
  const auto screen_before = con().surface().Pixels();
  diary().LoadMonthRange();
  diary().SaveMonth();
  EXPECT_EQ(Calls(Op::kOpen), opens);
  EXPECT_EQ(FileBytes(1990), bytes);
  EXPECT_EQ(con().surface().Pixels(), screen_before);

  // January reads whole: saving is possible again.
  diary().session.current_date = {1990, 1, 15, 1};
  Load();
  EXPECT_FALSE(diary().book.load_failed);
  diary().SaveMonth();
  EXPECT_EQ(RecordOf(FileBytes(1990), 0), LineRecordBytes("", ""));
}

TEST_F(MonthBookTest, FailuresFlashAndNeverConfirm) {
  struct Case {
    const char* name;
    Op op;
    int nth;
    int confirmations;  // 440 Hz beeps: loads and saves that went through
    int empty_records;  // records 1..433 of January written back as the separator alone
    bool load_failed;
  };
  const std::vector<Case> cases = {
      {"open on load", Op::kOpen, 1, 0, 0, true},
      {"seek on load", Op::kSeek, 1, 0, 0, true},
      {"read on load", Op::kRead, 5, 0, 0, true},
      {"close after load", Op::kClose, 1, 1, 433, false},
      {"open on save", Op::kOpen, 2, 1, 0, false},
      {"write on save", Op::kWrite, 5, 1, 3, false},
      {"sync on save", Op::kSync, 1, 1, 433, false},
      {"close after save", Op::kClose, 2, 1, 433, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    faulty_->FailNth(c.op, c.nth, basics::IoResult::kDeviceError);
    PutLine(1, 1, 1990, 1, "Eins", "1");
    Open({1990, 1, 15, 1});

    Load();
    EXPECT_EQ(diary().book.load_failed, c.load_failed);
    if (!(c.load_failed && c.nth == 1)) {
      EXPECT_EQ(diary().book.Line(1, 1).text, "Eins");  // read before the failure
    }
    diary().LoadMonthRange();
    diary().SaveMonth();

    const auto tones = con().Tones();
    EXPECT_EQ(CountTone(tones, {200, 500}), 1);
    EXPECT_EQ(CountTone(tones, {440, 100}), c.confirmations);
    const console::Surface* flash = ScreenAtPause(4000);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(console::BitmapTextAt(*flash, 556, 184, console::kYellow, 9), "DATEI !!!");
    EXPECT_EQ(StatusSlotPixels(con().surface()), 0);

    const auto bytes = FileBytes(1990);
    int empty = 0;
    for (int r = 1; r < 434; ++r) empty += RecordOf(bytes, r) == LineRecordBytes("", "") ? 1 : 0;
    EXPECT_EQ(empty, c.empty_records);
    EXPECT_EQ(RecordOf(bytes, 0), LineRecordBytes("Eins", "1"));
  }
}

}  // namespace
}  // namespace diary::testing
