// The diary left open over midnight: the commands that work on the day shown must keep working on
// the lines that stand on the screen, not on a day of the book the user cannot see.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "diary_fixture.h"

namespace diary::testing {
namespace {

constexpr std::int64_t kMinuteBeforeMidnightMs = 24LL * 3600 * 1000 - 60 * 1000;

class AuditBTest : public DiaryTest {
 protected:
  // The diary on `date` a minute before midnight; the clock passes midnight before the first key.
  void StartBeforeMidnight(console::SystemDate date) {
    StartConsole(date, kMinuteBeforeMidnightMs);
    con().SetBeforeReadKey([this](std::size_t keys_read) {
      if (keys_read == 0) con().AdvanceTime(2 * 60 * 1000);
    });
  }
  std::vector<std::uint8_t> RecordOf(int year, int day, int month, int line) {
    const auto bytes = FileBytes(year);
    const auto at = static_cast<std::size_t>(storage::RecordNumber(day, month, year, line)) *
                    storage::kRecordSize;
    if (bytes.size() < at + storage::kRecordSize) return {};
    return {bytes.begin() + static_cast<std::ptrdiff_t>(at),
            bytes.begin() + static_cast<std::ptrdiff_t>(at + storage::kRecordSize)};
  }
  static std::vector<std::uint8_t> Formed(std::string_view text, std::string_view amount) {
    const auto record = storage::FormRecord(text, amount);
    return {record.begin(), record.end()};
  }
};

// The screen shows the 31st (the header is not drawn again until a day command), so Enter edits
// line 1 of the 31st; the line of the book's day 1, or of the next day, is left alone.
TEST_F(AuditBTest, AnEditAfterMidnightChangesTheLineOnTheScreen) {
  struct Case {
    const char* what;
    console::SystemDate shown;
    int next_day, next_month;  // the date the clock reaches
  };
  for (const Case& k : {Case{"at a month's end", {1990, 1, 31, 3}, 1, 2},
                        Case{"within the month", {1990, 1, 14, 0}, 15, 1}}) {
    SCOPED_TRACE(k.what);
    MakeYearFile(1990);
    PutLine(k.shown.day, 1, 1990, 1, "Alt", "5");
    PutLine(1, 1, 1990, 1, "Neujahr", "1");
    PutLine(15, 1, 1990, 1, "Morgen", "2");
    StartBeforeMidnight(k.shown);
    // Text: F4 empties it, then "Neu"; amount: 7.
    con().QueueKey(kEnter);
    con().QueueExtended(kF4);
    con().QueueKeys("Neu\r");
    con().QueueExtended(kUp);
    con().QueueExtended(kRight);
    con().QueueKeys("\r7\r");  // then the keys run out: the diary quits and saves

    EXPECT_EQ(RunDiary(), 0);

    EXPECT_EQ(RecordOf(1990, k.shown.day, 1, 1), Formed("Neu", "7")) << "the line shown";
    EXPECT_EQ(RecordOf(1990, 1, 1, 1), Formed("Neujahr", "1"));
    EXPECT_EQ(RecordOf(1990, 15, 1, 1), Formed("Morgen", "2"));
    EXPECT_EQ(TextAt(25, 56, console::kLightGreen, 3), "Neu");
    EXPECT_EQ(TextAt(560, 56, console::kLightGreen, 8), "    7.00");
    EXPECT_EQ(con().GetSystemDate().day, k.shown.day) << "start-up date restored";
  }
}

}  // namespace
}  // namespace diary::testing
