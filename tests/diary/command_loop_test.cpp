// SPDX-License-Identifier: MIT
// The command loop as a user drives it: Esc Esc and what it writes back, Esc followed by another
// key, the line cursor, `insert_mode`, keys without effect, the full-day gate and quitting mid-run.

#include <algorithm>
#include <string>
#include <vector>

#include "diary_fixture.h"

namespace diary::testing {
namespace {

using console::Tone;

int YellowPixels(const console::Surface& s, int x1, int y1, int x2, int y2) {
  return CountPixels(s, console::kYellow, x1, y1, x2, y2);
}

class CommandLoopTest : public DiaryTest {
 protected:
  // A day with all 14 lines in use.
  void FillDay(int day, int month, int year) {
    for (int line = 1; line <= storage::kLinesPerDay; ++line)
      PutLine(day, month, year, line, "Zeile " + std::to_string(line), "1");
  }
};

TEST_F(CommandLoopTest, EscEscRewritesTheMonthAndLeavesTheRestOfTheFile) {
  // Given March 1990 with two lines and the days next to it with lines of their own.
  MakeYearFile(1990);
  PutLine(15, 3, 1990, 1, "Brot", "2.50");
  PutLine(31, 3, 1990, 14, "Ende", "");
  PutLine(28, 2, 1990, 14, "Februar", "1");
  PutLine(1, 4, 1990, 1, "April", "2");
  const auto before = FileBytes(1990);
  StartConsole({1990, 3, 15, 4});
  con().QueueKeys("\x1b\x1b");

  EXPECT_EQ(RunDiary(), 0);

  const auto after = FileBytes(1990);
  ASSERT_EQ(after.size(), before.size());
  const auto range = storage::ComputeMonthRange(3, 1990, 1990);
  EXPECT_EQ(range.end - range.first, 31 * 14);
  for (int r = 0; r < static_cast<int>(after.size() / 70); ++r) {
    if (r < range.first || r >= range.end) {
      ASSERT_EQ(RecordOf(after, r), RecordOf(before, r)) << "record " << r;
    } else if (r == storage::RecordNumber(15, 3, 1990, 1)) {
      EXPECT_EQ(RecordOf(after, r), LineRecordBytes("Brot", "2.50"));
    } else if (r == storage::RecordNumber(31, 3, 1990, 14)) {
      EXPECT_EQ(RecordOf(after, r), LineRecordBytes("Ende", ""));
    } else {
      ASSERT_EQ(RecordOf(after, r), LineRecordBytes("", "")) << "record " << r;  // L 1, byte 127
    }
  }
  EXPECT_EQ(DatesSet(con()), (std::vector<int>{19900315}));
  EXPECT_FALSE(con().GraphicsOpen());
  EXPECT_EQ(CountTone(con().Tones(), {440, 100}), 2);
}

TEST_F(CommandLoopTest, EscThenAnotherKeyStaysOnTheDayScreen) {
  MakeYearFile(1990);
  StartConsole({1990, 3, 15, 4});
  con().QueueKeys(
      "\x1b"
      "a");
  con().QueueExtended(kDown);
  // Esc then Home: only the 0 goes with the Esc; the `G` left is dropped, the day stays.
  con().QueueKey(kEsc);
  con().QueueExtended(kHome);
  con().QueueExtended(kDown);

  EXPECT_EQ(RunDiary(), 0);  // the keys ran out: the exit sequence ran all the same

  EXPECT_EQ(con().KeysLeft(), 0u);
  // Both Downs moved the marker: it stands on line 3 alone.
  EXPECT_EQ(TextAt(12, 72, console::kYellow, 1), "\x1a");
  EXPECT_EQ(YellowPixels(screen(), 12, 56, 19, 167) + YellowPixels(screen(), 552, 56, 559, 167),
            YellowPixels(screen(), 12, 72, 19, 79));
  EXPECT_EQ(DatesSet(con()), (std::vector<int>{19900315}));  // only the restore at exit
}

TEST_F(CommandLoopTest, AfterEscTheScanCodeOfAnExtendedKeyIsReadAsAPlainKey) {
  // On a full day the plain `<` that Esc + F2 leaves beeps as a key without command; F2 itself
  // would show the totals without a beep.
  MakeYearFile(1990);
  FillDay(15, 3, 1990);
  StartConsole({1990, 3, 15, 4});
  con().QueueKey(kEsc);
  con().QueueExtended(kF2);
  con().QueueKeys("\x1b\x1b");

  EXPECT_EQ(RunDiary(), 0);

  EXPECT_EQ(CountTone(con().Tones(), {200, 100}), 1);
  EXPECT_EQ(con().KeysLeft(), 0u);
}

TEST_F(CommandLoopTest, TheLineCursorMovesAndWrapsInBothColumns) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> scan_codes;
    int x, y;
  };
  const std::vector<Case> cases = {
      {"down", {kDown}, 12, 64},
      {"up on line 1 stays", {kUp}, 12, 56},
      {"down then up", {kDown, kDown, kUp}, 12, 64},
      {"down on line 14 wraps to line 1",
       {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown,
        kDown},
       12,
       56},
      {"right to the amount", {kRight}, 552, 56},
      {"right twice back to the text", {kRight, kRight}, 12, 56},
      {"left wraps to the amount", {kLeft}, 552, 56},
      {"left twice", {kLeft, kLeft}, 12, 56},
      {"the column keeps its line", {kDown, kDown, kDown, kRight}, 552, 80},
      {"up then down in the amount column", {kRight, kUp, kDown, kDown}, 552, 72},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeYearFile(1990);
    StartConsole({1990, 3, 15, 4});
    for (auto code : c.scan_codes) con().QueueExtended(code);

    RunDiary();

    // One marker, where the cursor is; the other marker places are empty.
    EXPECT_EQ(TextAt(c.x, c.y, console::kYellow, 1), "\x1a");
    EXPECT_EQ(YellowPixels(screen(), 12, 56, 19, 167) + YellowPixels(screen(), 552, 56, 559, 167),
              YellowPixels(screen(), c.x, c.y, c.x + 7, c.y + 7));
  }
}

TEST_F(CommandLoopTest, InsertModeKeysToggleTheLabelAndOthersDoNot) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;  // 0 is followed by a scan code
    bool shown;
  };
  const std::vector<Case> cases = {
      {"Insert", {0, kInsert}, true},
      {"Insert twice", {0, kInsert, 0, kInsert}, false},
      {"F10", {0, kF10}, true},
      {"Ctrl+F7", {0, 100}, true},
      {"Ctrl+PrintScreen", {0, 114}, true},
      {"F10 then Insert", {0, kF10, 0, kInsert}, false},
      {"the letter r", {'r'}, false},
      {"the letter R", {'R'}, false},
      {"F4", {0, kF4}, false},
      {"F6", {0, kF6}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeYearFile(1990);
    PutLine(15, 3, 1990, 1, "ab", "");
    StartConsole({1990, 3, 15, 4});
    for (auto key : c.keys) con().QueueKey(key);
    // An X typed over the start of line 1 then goes in before the a, or takes its place.
    con().QueueKey(kEnter);
    con().QueueKeys("X");
    con().QueueKey(kEnter);

    RunDiary();

    EXPECT_EQ(TextAt(570, 184, console::kYellow, 6), c.shown ? "INSERT" : "      ");
    EXPECT_EQ(StoredText(15, 3, 1990, 1), c.shown ? "Xab" : "Xb");
  }
}

TEST_F(CommandLoopTest, KeysWithoutEffectLeaveTheScreenAndTheDateAsTheyWere) {
  // Each key comes after midnight has passed. `;` is the counterpart: no command, but the header
  // is refreshed; the day worked on stays the day shown all the same, not the clock's.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;
    int day_seen;
  };
  const std::vector<Case> cases = {
      {"letter r", {'r'}, 15},
      {"letter a", {'a'}, 15},
      {"digit", {'7'}, 15},
      {"F4", {0, kF4}, 15},
      {"F6", {0, kF6}, 15},
      {"Ctrl+Page Up", {0, 132}, 15},
      {"Delete", {0, kDelete}, 15},
      {"F7", {0, 65}, 15},
      {"Insert twice", {0, kInsert, 0, kInsert}, 15},
      {"semicolon", {';'}, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeYearFile(1990);
    PutLine(15, 3, 1990, 1, "Brot", "2.50");
    StartConsole({1990, 3, 15, 4}, 24LL * 3600 * 1000 - 60 * 1000);
    std::vector<std::uint8_t> before;
    int day_seen = 0;
    con().SetBeforeReadKey([&](std::size_t keys_read) {
      if (keys_read == 0) {
        before = con().surface().Pixels();
        con().AdvanceTime(2 * 60 * 1000);
      }
      if (keys_read == c.keys.size()) day_seen = diary().Day().day;
    });
    for (auto key : c.keys) con().QueueKey(key);

    RunDiary();

    EXPECT_EQ(screen().Pixels(), before);
    EXPECT_EQ(day_seen, c.day_seen);
  }
}

TEST_F(CommandLoopTest, TheFullDayGateBeepsForKeysWithoutCommandAndForDateEntry) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;
    int beeps;
  };
  const std::vector<Case> cases = {
      {"Ctrl+R", {18}, 1},        {"Ctrl+T", {20}, 1},     {"Ctrl+_", {31}, 1},
      {"semicolon", {';'}, 1},    {"less-than", {'<'}, 1}, {"F1", {0, kF1}, 1},
      {"F2", {0, kF2}, 0},        {"Enter", {kEnter}, 0},  {"Home", {0, kHome}, 0},
      {"End", {0, kEnd}, 0},      {"F5", {0, kF5}, 0},     {"F3", {0, kF3}, 0},
      {"Alt+F3", {0, kAltF3}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeYearFile(1990);
    FillDay(15, 3, 1990);
    StartConsole({1990, 3, 15, 4});
    for (auto key : c.keys) con().QueueKey(key);

    RunDiary();

    EXPECT_EQ(CountTone(con().Tones(), {200, 100}), c.beeps);
  }
}

TEST_F(CommandLoopTest, ADayWithAFreeLineHasNoGate) {
  MakeYearFile(1990);
  FillDay(15, 3, 1990);
  PutLine(15, 3, 1990, 14, "", "");
  StartConsole({1990, 3, 15, 4});
  con().QueueKeys(";<\x12\x14\x1f");

  RunDiary();

  // Lines 1 to 13 are shown, line 14 is free.
  EXPECT_EQ(TextAt(25, 152, console::kLightGreen, 8), "Zeile 13");
  EXPECT_EQ(CountPixels(screen(), console::kLightGreen, 20, 160, 630, 167), 0);
  EXPECT_EQ(CountTone(con().Tones(), {200, 100}), 0);
}

TEST_F(CommandLoopTest, AQuitRequestMidRunSavesTheMonthAndRestoresTheDate) {
  // The keys run out inside the date entry (F1): the quit comes from within a command.
  MakeYearFile(1990);
  PutLine(15, 3, 1990, 1, "Brot", "2.50");
  StartConsole({1990, 3, 15, 4});
  con().QueueExtended(kDown);
  con().QueueExtended(kF1);

  EXPECT_EQ(RunDiary(), 0);

  const auto bytes = FileBytes(1990);
  EXPECT_EQ(RecordOf(bytes, storage::RecordNumber(15, 3, 1990, 1)),
            LineRecordBytes("Brot", "2.50"));
  EXPECT_EQ(RecordOf(bytes, storage::RecordNumber(1, 3, 1990, 1)), LineRecordBytes("", ""));
  EXPECT_EQ(RecordOf(bytes, storage::RecordNumber(1, 4, 1990, 1)),
            std::vector<std::uint8_t>(70, 0));
  ASSERT_FALSE(DatesSet(con()).empty());
  EXPECT_EQ(DatesSet(con()).back(), 19900315);
  EXPECT_FALSE(con().GraphicsOpen());
}

TEST_F(CommandLoopTest, QuitRequestsDuringPausesDoNotStopTheExitSequence) {
  // The window is closed during the start-up load's beep, and every later pause (the save's
  // beep in the exit sequence) ends with a quit request too.
  MakeYearFile(1990);
  PutLine(15, 3, 1990, 1, "Brot", "2.50");
  StartConsoleWithSnapshots({1990, 3, 15, 4});
  QuitFromPause(2);  // 1: the title, 2: the load's beep
  con().QueueKeys("\x1b\x1b");

  EXPECT_EQ(RunDiary(), 0);

  EXPECT_EQ(con().KeysLeft(), 2u);
  const auto bytes = FileBytes(1990);
  EXPECT_EQ(RecordOf(bytes, storage::RecordNumber(15, 3, 1990, 1)),
            LineRecordBytes("Brot", "2.50"));
  EXPECT_EQ(RecordOf(bytes, storage::RecordNumber(31, 3, 1990, 14)), LineRecordBytes("", ""));
  EXPECT_EQ(DatesSet(con()), (std::vector<int>{19900315}));
  EXPECT_FALSE(con().GraphicsOpen());
  // The interrupted tone is switched off at once: every SoundOn has its SoundOff before the next.
  bool on = false;
  bool overlapped = false;
  for (const auto& e : con().Events()) {
    if (e.kind == console::ConsoleEvent::Kind::kSoundOn) {
      overlapped = overlapped || on;
      on = true;
    }
    if (e.kind == console::ConsoleEvent::Kind::kSoundOff) on = false;
  }
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(on);
  EXPECT_EQ(CountTone(con().Tones(), {440, 100}), 2);
}

}  // namespace
}  // namespace diary::testing
