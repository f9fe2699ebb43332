// SPDX-License-Identifier: MIT
// Month loads and saves as the user sees them, against real YearFiles with chosen calls failing:
// EINLESEN and SPEICHERN gone again, the 440 Hz confirmations, the error flash, and a month
// that could not be read never written back.

#include <optional>
#include <string>
#include <string_view>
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
  // A fresh empty YearFile of 1990, no journal left by an earlier run, and a file system that
  // counts its calls anew.
  void Reset() {
    std::filesystem::remove_all(StateFolder());
    faulty_ = std::make_unique<storage::FaultyFileSystem>(*files_);
    UseFileSystem(*faulty_);
    MakeYearFile(1990);
  }
  int Calls(Op op) const { return faulty_->Calls(op); }
  // Yellow pixels on the right of the status row, where INSERT, EINLESEN and SPEICHERN stand.
  static int StatusSlotPixels(const console::Surface& s) {
    return CountPixels(s, console::kYellow, 550, 184, 634, 191);
  }
  void TypeText(console::ScriptedConsole& c, std::string_view text) {
    c.QueueKey(kEnter);
    c.QueueKeys(text);
    c.QueueKey(kEnter);
  }

  std::unique_ptr<storage::FaultyFileSystem> faulty_;
};

TEST_F(MonthBookTest, LeavingAMonthSavesItAndComingBackShowsTheLastLineOfItsLastDay) {
  PutLine(28, 2, 1990, 1, "Letzter", "");
  PutLine(31, 1, 1990, 14, "Januar", "2");
  auto& c = StartConsoleWithSnapshots({1990, 2, 28, 3});
  for (int i = 0; i < 13; ++i) c.QueueExtended(kDown);
  TypeText(c, "Neu");  // line 14
  c.QueueExtended(kEnd);
  c.QueueExtended(kHome);
  const std::size_t keys_to_end = 13 * 2 + 5 + 2;
  int slot_at_start = -1;
  std::string first_line_at_start;
  std::vector<Tone> tones_at_start, tones_after_end;
  c.SetBeforeReadKey([&](std::size_t read) {
    if (read == 0) {
      slot_at_start = StatusSlotPixels(c.surface());
      first_line_at_start = console::BitmapTextAt(c.surface(), 25, 56, console::kLightGreen, 7);
      tones_at_start = c.Tones();
    }
    if (read == keys_to_end) tones_after_end = c.Tones();
  });

  EXPECT_EQ(RunDiary(), 0);

  // The start-up read: EINLESEN gone again, one confirmation.
  EXPECT_EQ(slot_at_start, 0);
  EXPECT_EQ(first_line_at_start, "Letzter");
  EXPECT_EQ(tones_at_start, (std::vector<Tone>{{440, 100}}));
  // End into March: February saved and March read, each confirmed, then the day change.
  EXPECT_EQ(tones_after_end, (std::vector<Tone>(4, Tone{440, 100})));
  // No status text stood at any confirmation: EINLESEN and SPEICHERN were erased before it.
  for (int n = 0; const console::Surface* shot = ScreenAtPause(100, n); ++n)
    EXPECT_EQ(StatusSlotPixels(*shot), 0) << "pause " << n;
  // Home back into February: the line came back from the file.
  EXPECT_EQ(TextAt(25, 160, console::kLightGreen, 4), "Neu ");
  const auto bytes = FileBytes(1990);
  EXPECT_EQ(RecordOf(bytes, storage::RecordNumber(28, 2, 1990, 14)), LineRecordBytes("Neu", ""));
  EXPECT_TRUE(AllWrittenByDiary(bytes, 434, 826));
  EXPECT_TRUE(NoneWrittenByDiary(bytes, 0, 433));
  EXPECT_EQ(RecordOf(bytes, 433), LineRecordBytes("Januar", "2"));
}

TEST_F(MonthBookTest, TheExitSavesTheMonthHeldAfterMidnightAndTakesTheInsertLabel) {
  // 23:59 on 31 January; the keys end after midnight.
  auto& c = StartConsoleWithSnapshots({1990, 1, 31, 3}, (23LL * 60 + 59) * 60 * 1000);
  TypeText(c, "Neu");
  c.QueueExtended(kInsert);
  int label_before_quit = 0;
  int opens_before_quit = 0;
  console::SystemDate clock_at_quit{};
  c.SetBeforeReadKey([&](std::size_t read) {
    if (read != 7) return;
    c.AdvanceTime(2 * 60 * 1000);
    clock_at_quit = c.GetSystemDate();
    label_before_quit = StatusSlotPixels(c.surface());
    opens_before_quit = Calls(Op::kOpen);
  });

  EXPECT_EQ(RunDiary(), 0);

  ASSERT_EQ(clock_at_quit.month, 2);
  ASSERT_GT(label_before_quit, 0);  // INSERT stood there
  // The exit's save opened the file once and confirmed once; getting its range did neither.
  EXPECT_EQ(opens_before_quit, 1);
  EXPECT_EQ(Calls(Op::kOpen), 2);
  EXPECT_EQ(CountTone(con().Tones(), {440, 100}), 2);
  // The pauses of 100 ms: the start-up read's confirmation, then the save's.
  ASSERT_NE(ScreenAtPause(100, 1), nullptr);
  EXPECT_EQ(ScreenAtPause(100, 2), nullptr);
  EXPECT_EQ(StatusSlotPixels(*ScreenAtPause(100, 1)), 0);  // the INSERT label taken away
  // January's records, though the clock says February.
  const auto bytes = FileBytes(1990);
  EXPECT_EQ(StoredText(31, 1, 1990, 1), "Neu");
  EXPECT_TRUE(AllWrittenByDiary(bytes, 0, 434));
  EXPECT_TRUE(NoneWrittenByDiary(bytes, 434, 826));
}

TEST_F(MonthBookTest, AShortFileFlashesAndBlocksSavingUntilAMonthReadsWhole) {
  const auto shorten = [this] {
    PutLine(1, 2, 1990, 1, "Erster", "1");
    std::filesystem::resize_file(YearFile(1990), (434 + 20) * 70);  // February ends after 20
  };
  {
    SCOPED_TRACE("the exit after a failed read");
    shorten();
    const auto bytes = FileBytes(1990);
    auto& c = StartConsoleWithSnapshots({1990, 2, 10, 6});
    TypeText(c, "Neu");
    // The exit's report comes after its save, which must have drawn nothing.
    std::optional<console::Surface> after_save;
    diary().SetReporter([&](std::string_view) {
      if (!after_save) after_save = c.surface();
    });

    RunDiary();

    EXPECT_EQ(CountTone(c.Tones(), {200, 500}), 1);
    EXPECT_EQ(CountTone(c.Tones(), {440, 100}), 0);
    const console::Surface* flash = ScreenAtPause(4000);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(console::BitmapTextAt(*flash, 556, 184, console::kYellow, 9), "DATEI !!!");
    // Saving is blocked: nothing is opened, written or drawn.
    EXPECT_EQ(Calls(Op::kOpen), 1);
    EXPECT_EQ(Calls(Op::kWrite), 0);
    EXPECT_EQ(FileBytes(1990), bytes);
    ASSERT_TRUE(after_save.has_value());
    EXPECT_EQ(after_save->Pixels(), c.ScreenAtQuit()->Pixels());
  }
  {
    SCOPED_TRACE("a date in January after a failed read");
    Reset();
    shorten();
    auto& c = StartConsoleWithSnapshots({1990, 2, 10, 6});
    c.QueueExtended(kF1);
    c.QueueKeys("15011990");

    RunDiary();

    // Leaving February wrote nothing; January read whole, and the exit wrote it back.
    EXPECT_EQ(CountTone(c.Tones(), {200, 500}), 1);
    EXPECT_EQ(CountTone(c.Tones(), {440, 100}), 2);
    const auto bytes = FileBytes(1990);
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(434 + 20) * 70);
    EXPECT_EQ(RecordOf(bytes, 0), LineRecordBytes("", ""));
    EXPECT_TRUE(AllWrittenByDiary(bytes, 0, 434));
    EXPECT_TRUE(NoneWrittenByDiary(bytes, 435, 454));
    EXPECT_EQ(RecordOf(bytes, 434), LineRecordBytes("Erster", "1"));
  }
}

TEST_F(MonthBookTest, FailuresFlashAndNeverConfirm) {
  struct Case {
    const char* name;
    Op op;
    int nth;
    int confirmations;  // 440 Hz beeps of January's read and save that went through
  };
  // On 31 January, End reads January, saves it and reads February.
  const std::vector<Case> cases = {
      {"open on load", Op::kOpen, 1, 0},      {"seek on load", Op::kSeek, 1, 0},
      {"read on load", Op::kRead, 5, 0},      {"close after load", Op::kClose, 1, 1},
      {"open on save", Op::kOpen, 2, 1},      {"allocate on save", Op::kAllocate, 1, 1},
      {"write on save", Op::kWrite, 5, 1},    {"sync on save", Op::kSync, 1, 1},
      {"close after save", Op::kClose, 2, 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Reset();
    faulty_->FailNth(test.op, test.nth, basics::IoResult::kDeviceError);
    PutLine(1, 1, 1990, 1, "Eins", "1");
    auto& c = StartConsoleWithSnapshots({1990, 1, 31, 3});
    c.QueueExtended(kEnd);
    std::vector<Tone> tones;
    c.SetBeforeReadKey([&](std::size_t read) {
      if (read == 2) tones = c.Tones();
    });

    EXPECT_EQ(RunDiary(), 0);

    // February's read and the day change confirm as always.
    EXPECT_EQ(CountTone(tones, {200, 500}), 1);
    EXPECT_EQ(CountTone(tones, {440, 100}), test.confirmations + 2);
    const console::Surface* flash = ScreenAtPause(4000);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(console::BitmapTextAt(*flash, 556, 184, console::kYellow, 9), "DATEI !!!");
    EXPECT_EQ(StatusSlotPixels(screen()), 0);  // SPEICHERN, EINLESEN and the message gone
  }
}

}  // namespace
}  // namespace diary::testing
