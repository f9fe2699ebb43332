// SPDX-License-Identifier: MIT
// The diary left open over midnight. The clock's date moves on, but the screen still shows the
// day before, its header and its lines, and at a month's end the MonthBook still holds the month
// just ended: every command works on the lines that stand on the screen and on the month held,
// never on a day of the book the user cannot see. Only a command that moves to another day draws
// the header anew.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "diary_fixture.h"
#include "faulty_journal_files.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/printout.h"

namespace diary::testing {
namespace {

using console::SystemDate;
using console::Tone;
namespace printout = test_support::printout;

const Tone kConfirm{440, 100};  // a month loaded or saved, a day changed, a day found
const Tone kSearchEnd{400, 100};

constexpr std::int64_t kMinuteBeforeMidnightMs = 24LL * 3600 * 1000 - 60 * 1000;

class MidnightTest : public DiaryTest {
 protected:
  // The diary on `date` a minute before midnight; the clock passes midnight while the diary
  // waits for key number `midnight_before_key` (0-based), the first by default. `watch`, when
  // given, runs before every key read, after the clock has moved.
  void StartBeforeMidnight(SystemDate date, std::function<void(std::size_t)> watch = {},
                           std::size_t midnight_before_key = 0) {
    StartConsole(date, kMinuteBeforeMidnightMs);
    con().SetBeforeReadKey([this, watch = std::move(watch), midnight_before_key](std::size_t n) {
      if (n == midnight_before_key) con().AdvanceTime(2 * 60 * 1000);
      if (watch) watch(n);
    });
  }
};

// --- the day screen ---

// The screen of a diary started on `date` on an empty drives folder of its own, as it stood at
// its first key: the frame, the header, an empty day and the marker on line 1.
console::Surface FreshScreen(console::SystemDate date, const std::filesystem::path& base) {
  const test_support::TemporaryFolder drives("fresh", base);
  const auto folder = drives.path() / "drive_c" / "diarix";
  std::filesystem::create_directories(folder);
  const auto files = storage::MakePosixFileSystem();
  console::ScriptedConsole fresh(date);
  Diary other(fresh, *files, folder);
  other.Run();
  return *fresh.ScreenAtQuit();
}

TEST_F(MidnightTest, AHeaderBuiltButNeverDrawnDoesNotKeepTheShownOneFromBeingErased) {
  // Two midnights pass while the 15th is shown, each followed by a key that only refreshes the
  // header without drawing it; the next day then stands alone in the top box.
  MakeYearFile(1990);
  StartBeforeMidnight({1990, 3, 15, 4}, [this](std::size_t keys_read) {
    if (keys_read == 1) con().AdvanceTime(24LL * 3600 * 1000);
  });
  con().QueueKeys(";;");
  con().QueueExtended(kEnd);

  RunDiary();

  EXPECT_EQ(HeaderMask(screen()), ReferenceHeader({1990, 3, 16, 5}));
}

TEST_F(MidnightTest, ErasingAfterMidnightTakesTheLinesOfTheDayShown) {
  MakeYearFile(1990);
  PutLine(31, 1, 1990, 1, "Silvester vorbereiten", "12.5");
  StartBeforeMidnight({1990, 1, 31, 3});
  // Midnight passes and a refresh takes the new date before the next day is shown.
  con().QueueKeys(";");
  con().QueueExtended(kEnd);

  RunDiary();

  // The screen of the empty 1 February, nothing of the 31st's line left standing.
  const console::Surface fresh = FreshScreen({1990, 2, 1, 4}, root_);
  EXPECT_EQ(screen().Pixels(), fresh.Pixels());
}

// --- editing ---

// After midnight the screen still shows the day before (its header is drawn again only by a day
// command), so Enter edits line 1 of that day; neither the clock's new day nor, at a month's end,
// day 1 of the month held is touched.
TEST_F(MidnightTest, AnEditAfterMidnightChangesTheLineOnTheScreen) {
  struct Case {
    const char* what;
    SystemDate shown;  // midnight takes the clock to the 1st of February or the 15th
  };
  for (const Case& k :
       {Case{"at a month's end", {1990, 1, 31, 3}}, Case{"within the month", {1990, 1, 14, 0}}}) {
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

    const auto file = FileBytes(1990);
    EXPECT_EQ(RecordOf(file, storage::RecordNumber(k.shown.day, 1, 1990, 1)),
              LineRecordBytes("Neu", "7"))
        << "the line shown";
    EXPECT_EQ(RecordOf(file, storage::RecordNumber(1, 1, 1990, 1)),
              LineRecordBytes("Neujahr", "1"));
    EXPECT_EQ(RecordOf(file, storage::RecordNumber(15, 1, 1990, 1)),
              LineRecordBytes("Morgen", "2"));
    EXPECT_EQ(TextAt(25, 56, console::kLightGreen, 3), "Neu");
    EXPECT_EQ(TextAt(560, 56, console::kLightGreen, 8), "    7.00");
    EXPECT_EQ(con().GetSystemDate().day, k.shown.day) << "start-up date restored";
  }
}

// --- totals, prints and the search ---

// The screen still shows the 14th: the month total is that of the day shown, while the date
// read before it is the new one.
TEST_F(MidnightTest, MonthTotalStopsAtTheDayShownWhenMidnightPassesDuringTheDayTotal) {
  MakeYearFile(1990);
  PutLine(14, 6, 1990, 1, "", "1");
  PutLine(15, 6, 1990, 1, "", "20");
  std::string month_total;
  int day_read = 0;
  // Midnight passes while the day total shows.
  StartBeforeMidnight(
      Date(14, 6, 1990),
      [&](std::size_t keys_read) {
        if (keys_read == 3) {
          month_total = TotalShown(con().surface());
          day_read = con().GetSystemDate().day;
        }
      },
      2);
  con().QueueExtended(kF2);
  con().QueueKeys("ab");
  RunDiary();
  EXPECT_EQ(month_total, "      1.00");
  EXPECT_EQ(day_read, 15);
}

// Passing midnight at a month's end leaves the book holding the month just ended while the date
// read names the 1st of the next. What is printed and summed is the month held and the day shown:
// January's lines never go out under February's dates.
TEST_F(MidnightTest, PrintsAndTotalsAfterMidnightAtAMonthsEndAreThoseOfTheDayShown) {
  const std::string day31 = "Mittwoch, 31. 1.1990";
  MakeYearFile(1990);
  PutLine(1, 1, 1990, 1, "Neujahr", "1");
  PutLine(31, 1, 1990, 1, "Silvester", "30");
  PutLine(1, 2, 1990, 1, "Februar", "500");

  {
    SCOPED_TRACE("day print");
    StartBeforeMidnight({1990, 1, 31, 3});
    con().QueueExtended(kF3);
    EXPECT_EQ(RunDiary(), 0);
    EXPECT_EQ(con().PrinterBytes(),
              printout::DayPrint(day31, {printout::Line("Silvester", "   30.00")}));
  }
  {
    SCOPED_TRACE("month print");
    StartBeforeMidnight({1990, 1, 31, 3});
    con().QueueExtended(kAltF3);
    EXPECT_EQ(RunDiary(), 0);
    const std::string& bytes = con().PrinterBytes();
    EXPECT_NE(bytes.find(printout::Heading("Montag, 1. 1.1990") + printout::Rule(80) +
                         printout::Line("Neujahr", "    1.00")),
              std::string::npos);
    EXPECT_NE(bytes.find(printout::Heading(day31) + printout::Rule(80) +
                         printout::Line("Silvester", "   30.00")),
              std::string::npos);
    EXPECT_EQ(bytes.find(". 2.1990"), std::string::npos) << "no February heading";
    EXPECT_EQ(bytes.find("Februar"), std::string::npos);
    EXPECT_EQ(DatesSet(con()), (std::vector<int>{19900131})) << "only the exit's restore";
  }
  {
    SCOPED_TRACE("totals");
    std::string day_total, month_total;
    StartBeforeMidnight({1990, 1, 31, 3}, [&](std::size_t keys_read) {
      if (keys_read == 2) day_total = TotalShown(con().surface());
      if (keys_read == 3) month_total = TotalShown(con().surface());
    });
    con().QueueExtended(kF2);
    con().QueueKeys("ab");
    RunDiary();
    EXPECT_EQ(day_total, "     30.00");
    EXPECT_EQ(month_total, "     31.00");
  }
}

// Within a month, after midnight the clock names the 15th while the screen still shows the 14th,
// its header and its lines: totals, the day print and the search all take the 14th. Only a
// command that moves to another day draws the header anew.
TEST_F(MidnightTest, WithinAMonthEveryCommandAfterMidnightActsOnTheDayShown) {
  const SystemDate thursday{1990, 6, 14, 4};
  const SystemDate friday{1990, 6, 15, 5};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> keys;
    std::vector<std::string> totals;  // shown while each dismissing key is awaited
    std::string printed;              // the day print's heading and first line, if any
    SystemDate header;                // the header on the screen afterwards
    std::string line_1;               // line 1 on the screen afterwards
    std::vector<int> dates_set;
  };
  const std::string heading_14 = printout::Heading("Donnerstag, 14. 6.1990") + printout::Rule(79) +
                                 printout::Line("Heute", "    3.00");
  const std::vector<Case> cases = {
      {"F2: the day total and the month up to the 14th",
       Ext(kF2) + Keys("ab"),
       {"      3.00", "      4.00"},
       "",
       thursday,
       "Heute",
       {19900614}},
      {"F3: the 14th under its own heading",
       Ext(kF3),
       {},
       heading_14,
       thursday,
       "Heute",
       {19900614}},
      {"F5: the search starts after the 14th and finds the 15th",
       Ext(kF5),
       {},
       "",
       friday,
       "Morgen",
       {19900615, 19900614}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MakeYearFile(1990);
    PutLine(1, 6, 1990, 1, "Erster", "1");
    PutLine(14, 6, 1990, 1, "Heute", "3");
    PutLine(15, 6, 1990, 1, "Morgen", "20");
    PutLine(16, 6, 1990, 1, "Spaeter", "100");
    std::vector<std::string> totals;
    StartBeforeMidnight(thursday, [&](std::size_t keys_read) {
      const std::size_t first_dismissal = 2;  // after the two bytes of F2
      if (!k.totals.empty() && keys_read >= first_dismissal &&
          keys_read < first_dismissal + k.totals.size())
        totals.push_back(TotalShown(con().surface()));
    });
    for (auto key : k.keys) con().QueueKey(key);

    EXPECT_EQ(RunDiary(), 0);

    EXPECT_EQ(totals, k.totals);
    if (!k.printed.empty()) {
      EXPECT_EQ(con().PrinterBytes().substr(0, 2 + k.printed.size()), "\r\n" + k.printed);
    } else {
      EXPECT_EQ(con().PrinterBytes(), "");
    }
    EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(k.header));
    EXPECT_EQ(TextAt(25, 56, console::kLightGreen, static_cast<int>(k.line_1.size()) + 1),
              k.line_1 + " ");
    EXPECT_EQ(DatesSet(con()), k.dates_set);
  }
}

TEST_F(MidnightTest, AfterMidnightSearchFindsNothingInTheMonthLeftBehind) {
  MakeYearFile(1990);
  PutLine(5, 1, 1990, 1, "Jan05", "");
  StartBeforeMidnight(Date(31, 1, 1990));
  con().QueueExtended(kF5);
  RunDiary();
  EXPECT_EQ(DatesSet(con()), (std::vector<int>{19900131}));
  EXPECT_EQ(con().Tones(), (std::vector<Tone>{kConfirm, kSearchEnd, kConfirm}));
  EXPECT_FALSE(AnyDayLinePixel(screen())) << "January 5 is not shown as 5 February";
}

// --- moving to another day, saving ---

TEST_F(MidnightTest, AfterMidnightTheMonthHeldDecidesWhetherToSaveAndLoad) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> keys;  // after a ';', which only reads the date (1 February) anew
    int date_set;
    int line;  // where the entry of the day shown stands
    std::string entry;
    bool month_changed;
  };
  const std::vector<Case> cases = {
      // Next and previous day step from the day on the screen, not from the clock's day.
      {"next day", Ext(kEnd), 19900201, 4, "Feb01", true},
      {"previous day", Ext(kHome), 19900130, 5, "Jan30", false},
      {"a date in February", Ext(kF1) + Keys("02021990"), 19900202, 3, "Feb02", true},
      {"a date in January", Ext(kF1) + Keys("02011990"), 19900102, 2, "Jan02", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MakeYearFile(1990);
    PutLine(31, 1, 1990, 1, "Jan31", "");
    PutLine(2, 1, 1990, 2, "Jan02", "");
    PutLine(2, 2, 1990, 3, "Feb02", "");
    PutLine(1, 2, 1990, 4, "Feb01", "");
    PutLine(30, 1, 1990, 5, "Jan30", "");
    StartBeforeMidnight(Date(31, 1, 1990));
    con().QueueKeys(";");
    for (auto key : k.keys) con().QueueKey(key);
    RunDiary();

    EXPECT_EQ(DatesSet(con()), (std::vector<int>{k.date_set, 19900131}));
    EXPECT_EQ(TextAt(25, 8 * (k.line + 6), console::kLightGreen, 5), k.entry);
    EXPECT_EQ(diary().Held().Month().month, k.month_changed ? 2 : 1);
    const auto file = FileBytes(1990);
    EXPECT_TRUE(AllWrittenByDiary(file, 0, 434)) << "January saved into January";
    EXPECT_EQ(AllWrittenByDiary(file, 434, 826), k.month_changed);
    EXPECT_EQ(RecordOf(file, storage::RecordNumber(31, 1, 1990, 1)), LineRecordBytes("Jan31", ""));
  }
}

// A month that cannot be left (its save fails and a line of it is in memory only) keeps the day
// on the screen: also after midnight at a month's end, when the clock already names the 1st of
// the next month, the lines drawn again are those of the day shown.
TEST_F(MidnightTest, AMonthThatCannotBeLeftAfterMidnightKeepsTheDayShown) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> keys;
    std::vector<int> dates_set;
  };
  const std::vector<Case> cases = {
      {"next day", Ext(kEnd), {19900131}},
      // The date typed is set while the month changes, then the day shown again.
      {"a date in February", Ext(kF1) + Keys("15021990"), {19900215, 19900131, 19900131}},
  };
  storage::JournalFiles& journal_files = journal_files_ref();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MakeYearFile(1990);
    PutLine(1, 1, 1990, 1, "Neujahr", "");
    PutLine(31, 1, 1990, 2, "Silvester", "");
    storage::FaultyFileSystem files(*files_);
    // Every open after the start-up's read fails: no save can write.
    files.FailFrom(storage::FaultyFileSystem::Operation::kOpen, 2, basics::IoResult::kDeviceError);
    UseFileSystem(files);
    FaultyJournalFiles journal(journal_files);
    journal.FailAppendsFrom(1, basics::IoResult::kDeviceError);
    UseJournalFiles(journal);
    StartBeforeMidnight({1990, 1, 31, 3});
    con().QueueKey(kEnter);
    con().QueueKeys("Neu\r");  // in memory only: the journal cannot take it
    for (auto key : k.keys) con().QueueKey(key);

    EXPECT_EQ(RunDiary(), 1);

    EXPECT_EQ(TextAt(25, 56, console::kLightGreen, 4), "Neu ");
    EXPECT_EQ(TextAt(25, 64, console::kLightGreen, 9), "Silvester");
    EXPECT_EQ(HeaderMask(screen()), ReferenceHeader({1990, 1, 31, 3}));
    EXPECT_EQ(diary().Day(), (WorkingDay{1990, 1, 31, 3}));
    EXPECT_EQ(DatesSet(con()), k.dates_set);
  }
}

TEST_F(MidnightTest, PassingMidnightAtAMonthsEndSavesIntoTheMonthThatWasLoaded) {
  // Given 31 January 1990, a minute before midnight, with a line on the 31st.
  MakeYearFile(1990);
  PutLine(31, 1, 1990, 1, "Silvester", "10");
  PutLine(1, 2, 1990, 1, "Februar", "3");
  const auto before = FileBytes(1990);
  // When the clock passes midnight while the diary waits for a key, then Esc Esc.
  StartBeforeMidnight({1990, 1, 31, 3});
  con().QueueKeys("\x1b\x1b");

  EXPECT_EQ(RunDiary(), 0);

  // Then January is written back into January, February is untouched, and the start-up date is
  // put back, not 1 February.
  const auto after = FileBytes(1990);
  const auto january = storage::ComputeMonthRange(1, 1990, 1990);
  const auto february = storage::ComputeMonthRange(2, 1990, 1990);
  EXPECT_EQ(RecordOf(after, storage::RecordNumber(31, 1, 1990, 1)),
            LineRecordBytes("Silvester", "10"));
  EXPECT_EQ(RecordOf(after, january.first), LineRecordBytes("", ""));
  for (int r = february.first; r < february.end; ++r)
    ASSERT_EQ(RecordOf(after, r), RecordOf(before, r)) << "record " << r;
  EXPECT_EQ(con().GetSystemDate().day, 31);
  EXPECT_EQ(DatesSet(con()), (std::vector<int>{19900131}));
}

}  // namespace
}  // namespace diary::testing
