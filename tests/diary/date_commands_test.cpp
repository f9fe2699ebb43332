// SPDX-License-Identifier: MIT
// Next day, previous day, the typed date and the search, run through the whole diary on the
// scripted console: the YearFiles' bytes, the sounds, the dates set and the screen, also where
// the day left had an amount wider than its field beside the marker. (After midnight:
// midnight_test.cpp.)

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "diary_fixture.h"

namespace diary::testing {
namespace {

using console::ConsoleEvent;
using console::SystemDate;
using console::Tone;

const Tone kConfirm{440, 100};  // a month loaded or saved, a day changed, a day found
const Tone kSearchEnd{400, 100};
const Tone kFlash{200, 500};

// Pixels of `colour` in the amount column of the line at `y`, from x 544 (where a 10-character
// amount begins) to the right edge of the main box.
int AmountColumnPixels(const console::Surface& s, int y, int colour) {
  return CountPixels(s, colour, 544, y, 630, y + 7);
}

class DateCommandsTest : public DiaryTest {
 protected:
  // Starts a diary on `start`, types `keys` (an extended key as 0 and its scan code) and runs it
  // until the keys run out.
  void RunWith(SystemDate start, const std::vector<std::uint8_t>& keys) {
    auto& c = StartConsole(start);
    for (auto k : keys) c.QueueKey(k);
    RunDiary();
  }
  // Marker to the amount column of line 3, where 10 June 1990 holds a wide amount.
  void StartOnJuneTenthWithTheMarkerBesideAWideAmount() {
    MakeYearFile(1990);
    PutLine(10, 6, 1990, 3, "", "-10000");  // shown as -10000.00, from x 552
    StartConsole({1990, 6, 10, 0});
    con().QueueExtended(kRight);
    con().QueueExtended(kDown);
    con().QueueExtended(kDown);
  }
};

// --- next and previous day ---

TEST_F(DateCommandsTest, NextDayFromJanuary31SavesJanuaryAndLoadsFebruary) {
  MakeYearFile(1990);
  PutLine(31, 1, 1990, 1, "Januar", "1.5");
  PutLine(1, 2, 1990, 1, "Februar", "");
  RunWith(Date(31, 1, 1990), Ext(kEnd));

  const auto file = FileBytes(1990);
  EXPECT_TRUE(AllWrittenByDiary(file, 0, 434)) << "January saved on leaving it";
  EXPECT_EQ(RecordOf(file, storage::RecordNumber(31, 1, 1990, 1)),
            LineRecordBytes("Januar", "1.5"));
  EXPECT_TRUE(AllWrittenByDiary(file, 434, 826)) << "February saved at exit";
  EXPECT_TRUE(NoneWrittenByDiary(file, 826, 5138)) << "nothing after February touched";

  EXPECT_EQ(DatesSet(con()), (std::vector<int>{19900201, 19900131}));
  // Start-up load, January saved, February loaded, the day change, February saved at exit.
  EXPECT_EQ(con().Tones(), (std::vector<Tone>{kConfirm, kConfirm, kConfirm, kConfirm, kConfirm}));
  EXPECT_EQ(console::BitmapTextAt(screen(), 25, 56, console::kLightGreen, 8), "Februar ");
  EXPECT_FALSE(AnyPixel(screen(), console::kLightGreen, 560, 56, 630, 63)) << "old amount erased";
  EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(Date(1, 2, 1990)));
  EXPECT_EQ(diary().Day(), (WorkingDay{1990, 2, 1, 4}));
}

TEST_F(DateCommandsTest, NextDayFromDecember31CrossesIntoTheNextYearsFile) {
  MakeYearFile(1990);
  MakeYearFile(1991);
  PutLine(31, 12, 1990, 14, "Silvester", "");
  PutLine(1, 1, 1991, 2, "Neujahr", "20");
  const auto before_1990 = FileBytes(1990);
  RunWith(Date(31, 12, 1990), Ext(kEnd));

  const auto old_year = FileBytes(1990);
  ASSERT_EQ(old_year.size(), before_1990.size());
  EXPECT_TRUE(AllWrittenByDiary(old_year, 4676, 5110)) << "December saved into 1990";
  EXPECT_TRUE(NoneWrittenByDiary(old_year, 0, 4676));
  EXPECT_TRUE(NoneWrittenByDiary(old_year, 5110, 5138)) << "the two spare days stay";
  EXPECT_TRUE(WrittenByDiary(old_year, storage::RecordNumber(31, 12, 1990, 14)));

  const auto new_year = FileBytes(1991);
  EXPECT_TRUE(AllWrittenByDiary(new_year, 0, 434)) << "January 1991 saved at exit";
  EXPECT_TRUE(NoneWrittenByDiary(new_year, 434, 5138));
  EXPECT_EQ(diary().Held().YearFilePath(), YearFile(1991));

  EXPECT_EQ(DatesSet(con()), (std::vector<int>{19910101, 19901231}));
  EXPECT_EQ(con().Tones(), (std::vector<Tone>{kConfirm, kConfirm, kConfirm, kConfirm, kConfirm}));
  EXPECT_EQ(console::BitmapTextAt(screen(), 25, 64, console::kLightGreen, 7), "Neujahr");
  EXPECT_EQ(console::BitmapTextAt(screen(), 560, 64, console::kLightGreen, 8), "   20.00");
  EXPECT_FALSE(AnyPixel(screen(), console::kLightGreen, 10, 155, 540, 170)) << "line 14 erased";
  EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(Date(1, 1, 1991)));
}

TEST_F(DateCommandsTest, PreviousDayFromMarch1EndsOnFebruarysLastDay) {
  struct Case {
    int year;
    int last_day;
  };
  for (const Case& c : {Case{1992, 29}, Case{1990, 28}}) {
    SCOPED_TRACE(c.year);
    MakeYearFile(c.year);
    PutLine(c.last_day, 2, c.year, 1, "Ende Februar", "");
    RunWith(Date(1, 3, c.year), Ext(kHome));

    EXPECT_EQ(DatesSet(con()),
              (std::vector<int>{c.year * 10000 + 200 + c.last_day, c.year * 10000 + 301}));
    EXPECT_EQ(console::BitmapTextAt(screen(), 25, 56, console::kLightGreen, 12), "Ende Februar");
    EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(Date(c.last_day, 2, c.year)));
    const auto march = storage::ComputeMonthRange(3, c.year, c.year);
    EXPECT_TRUE(AllWrittenByDiary(FileBytes(c.year), march.first, march.end)) << "March saved";
  }
}

TEST_F(DateCommandsTest, PreviousDayIntoAYearWithoutFileShowsAnEmptyDecember31AndMakesNoFile) {
  MakeYearFile(1990);
  PutLine(1, 1, 1990, 1, "Neujahr", "");
  std::optional<std::vector<std::uint8_t>> after_home;
  auto& c = StartConsole(Date(1, 1, 1990));
  c.QueueExtended(kHome);
  c.QueueKeys("r");  // accepted and does nothing: a point to look at the files from
  c.SetBeforeReadKey([&](std::size_t keys_read) {
    if (keys_read == 2) after_home = FileBytes(1990);
  });
  RunDiary();

  ASSERT_TRUE(after_home);
  EXPECT_TRUE(AllWrittenByDiary(*after_home, 0, 434)) << "January saved before the load";
  EXPECT_EQ(FileBytes(1990), *after_home) << "nothing written into 1990 afterwards";
  // A year without a file is an empty one; a December left without a line makes no file.
  EXPECT_FALSE(std::filesystem::exists(YearFile(1989)));
  EXPECT_FALSE(diary().Held().LoadFailed());

  EXPECT_EQ(DatesSet(con()), (std::vector<int>{19891231, 19900101}));
  // Start-up load, January saved, December loaded, the day change, December "saved" at exit.
  EXPECT_EQ(c.Tones(), (std::vector<Tone>{kConfirm, kConfirm, kConfirm, kConfirm, kConfirm}));
  EXPECT_FALSE(AnyDayLinePixel(screen())) << "an empty December";
  EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(Date(31, 12, 1989)));
  EXPECT_EQ(diary().Held().YearFilePath(), YearFile(1989));
}

TEST_F(DateCommandsTest, StepWithinTheMonthNeitherSavesNorLoads) {
  MakeYearFile(1990);
  PutLine(16, 6, 1990, 1, "Sechzehnter", "");
  PutLine(14, 6, 1990, 1, "Vierzehnter", "");
  const auto before = FileBytes(1990);
  auto& c = StartConsole(Date(15, 6, 1990));
  c.QueueExtended(kDown);
  c.QueueExtended(kRight);  // the marker goes to line 1 of the same column
  c.QueueExtended(kEnd);
  c.QueueExtended(kEnd);
  c.QueueExtended(kHome);
  c.QueueKeys("r");
  std::optional<std::vector<std::uint8_t>> before_quit;
  c.SetBeforeReadKey([&](std::size_t keys_read) {
    if (keys_read == 10) before_quit = FileBytes(1990);
  });
  RunDiary();

  ASSERT_TRUE(before_quit);
  EXPECT_EQ(*before_quit, before);
  EXPECT_EQ(DatesSet(con()), (std::vector<int>{19900616, 19900617, 19900616, 19900615}));
  EXPECT_EQ(c.Tones(), (std::vector<Tone>{kConfirm, kConfirm, kConfirm, kConfirm, kConfirm}));
  EXPECT_EQ(console::BitmapTextAt(screen(), 25, 56, console::kLightGreen, 11), "Sechzehnter");
  EXPECT_EQ(console::BitmapTextAt(screen(), 552, 56, console::kYellow, 1), "\x1a");
  EXPECT_FALSE(AnyPixel(screen(), console::kYellow, 552, 64, 559, 71)) << "marker left line 2";
  EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(Date(16, 6, 1990)));
}

// --- date entry ---

TEST_F(DateCommandsTest, DateEntryAcceptsOnlyRealDatesFrom1980To2100) {
  struct Case {
    std::string typed;                // after F1, one key each
    std::optional<SystemDate> taken;  // nothing: the prompt stays
  };
  const std::vector<Case> cases = {
      {"29021992", Date(29, 2, 1992)},
      {"29021990", std::nullopt},
      {"31041990", std::nullopt},
      {"00011990", std::nullopt},
      {"01011980", Date(1, 1, 1980)},
      {"31122100", Date(31, 12, 2100)},
      {"31121979", std::nullopt},
      {"01012101", std::nullopt},
      {" 5 31990", Date(5, 3, 1990)},  // leading blanks of a field are skipped
      {"5 031990", std::nullopt},      // a blank after the digits spoils the field
      {"01-11990", std::nullopt},
      {"-5011990", std::nullopt},
      {"0101-990", std::nullopt},
      {"01 -1990", std::nullopt},
      {"15.0,3x\x1b"
       "1990",
       Date(15, 3, 1990)},  // full stop, comma, letters and Esc ignored
  };
  MakeYearFile(1990);
  PutLine(20, 6, 1990, 1, "Heute", "3");
  for (const Case& k : cases) {
    SCOPED_TRACE("typed \"" + k.typed + "\"");
    RunWith(Date(20, 6, 1990), Ext(kF1) + Keys(k.typed));
    if (k.taken) {
      EXPECT_EQ(DatesSet(con()), (std::vector<int>{Yyyymmdd(*k.taken), 19900620}));
      EXPECT_FALSE(AnyPixel(screen(), console::kYellow, 550, 184, 632, 191)) << "prompt gone";
      EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(*k.taken));
    } else {
      EXPECT_EQ(DatesSet(con()), (std::vector<int>{19900620}));
      EXPECT_EQ(console::BitmapTextAt(screen(), 562, 184, console::kYellow, 8), "TTMMJJJJ");
      EXPECT_FALSE(AnyPixel(screen(), console::kYellow, 12, 8, 630, 28)) << "header blank";
      EXPECT_FALSE(AnyDayLinePixel(screen())) << "lines blank";
    }
  }
}

TEST_F(DateCommandsTest, DateEntryShowsEachTypedCharacterInPlaceOfItsPlaceholder) {
  MakeYearFile(1990);
  auto& c = StartConsole(Date(20, 6, 1990));
  c.QueueExtended(kInsert);  // the prompt takes the insert-mode label's place
  c.QueueExtended(kF1);
  c.QueueKeys("0 0");  // three of eight typed; the rest of the prompt still shows
  RunDiary();
  EXPECT_EQ(console::BitmapTextAt(screen(), 562, 184, console::kYellow, 8), "0 0MJJJJ");
}

TEST_F(DateCommandsTest, DateEntryInTheLoadedMonthChangesOnlyTheDay) {
  MakeYearFile(1990);
  PutLine(20, 6, 1990, 1, "Heute", "");
  PutLine(3, 6, 1990, 2, "Dritter", "-4");
  auto& c = StartConsole(Date(20, 6, 1990));
  c.QueueExtended(kDown);
  c.QueueExtended(kF1);
  c.QueueKeys("03061990r");
  const auto before = FileBytes(1990);
  std::optional<std::vector<std::uint8_t>> before_quit;
  c.SetBeforeReadKey([&](std::size_t keys_read) {
    if (keys_read == 12) before_quit = FileBytes(1990);
  });
  RunDiary();

  ASSERT_TRUE(before_quit);
  EXPECT_EQ(*before_quit, before) << "nothing saved";
  EXPECT_EQ(DatesSet(con()), (std::vector<int>{19900603, 19900620}));
  EXPECT_EQ(c.Tones(), (std::vector<Tone>{kConfirm, kConfirm})) << "start-up load, exit save";
  EXPECT_EQ(console::BitmapTextAt(screen(), 25, 64, console::kLightGreen, 7), "Dritter");
  EXPECT_EQ(console::BitmapTextAt(screen(), 560, 64, console::kLightGreen, 8), "   -4.00");
  EXPECT_FALSE(AnyPixel(screen(), console::kLightGreen, 10, 56, 540, 63)) << "old day erased";
  EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(Date(3, 6, 1990)));
  EXPECT_EQ(console::BitmapTextAt(screen(), 12, 56, console::kYellow, 1), "\x1a") << "line 1";
}

TEST_F(DateCommandsTest, DateEntryInAnotherYearSavesTheHeldMonthAndLoadsFromThatYearsFile) {
  MakeYearFile(1990);
  MakeYearFile(1992);
  PutLine(20, 6, 1990, 1, "Juni", "");
  PutLine(29, 2, 1992, 3, "Schalttag", "");
  RunWith(Date(20, 6, 1990), Ext(kF1) + Keys("29021992"));

  const auto june = storage::ComputeMonthRange(6, 1990, 1990);
  const auto old_year = FileBytes(1990);
  EXPECT_TRUE(AllWrittenByDiary(old_year, june.first, june.end));
  EXPECT_TRUE(NoneWrittenByDiary(old_year, 0, june.first));
  EXPECT_TRUE(NoneWrittenByDiary(old_year, june.end, 5138));
  const auto february = storage::ComputeMonthRange(2, 1992, 1992);
  const auto new_year = FileBytes(1992);
  EXPECT_TRUE(AllWrittenByDiary(new_year, february.first, february.end)) << "saved at exit";
  EXPECT_TRUE(NoneWrittenByDiary(new_year, 0, february.first));

  EXPECT_EQ(DatesSet(con()), (std::vector<int>{19920229, 19900620}));
  EXPECT_EQ(con().Tones(), (std::vector<Tone>{kConfirm, kConfirm, kConfirm, kConfirm}));
  EXPECT_EQ(console::BitmapTextAt(screen(), 25, 72, console::kLightGreen, 9), "Schalttag");
  EXPECT_EQ(diary().Held().YearFilePath(), YearFile(1992));
}

TEST_F(DateCommandsTest, DateEntryTakesAValidDateAfterTwentyInvalidOnes) {
  MakeYearFile(1990);
  PutLine(1, 7, 1990, 1, "Juli", "");
  auto keys = Ext(kF1);
  for (int i = 0; i < 20; ++i) keys = keys + Keys(i % 2 ? "31041990" : "-1-1----");
  RunWith(Date(20, 6, 1990), keys + Keys("01071990"));

  EXPECT_EQ(con().KeysLeft(), 0u);
  EXPECT_EQ(DatesSet(con()), (std::vector<int>{19900701, 19900620}));
  EXPECT_EQ(con().Tones(), (std::vector<Tone>{kConfirm, kConfirm, kConfirm, kConfirm}));
  EXPECT_EQ(console::BitmapTextAt(screen(), 25, 56, console::kLightGreen, 4), "Juli");
  EXPECT_FALSE(AnyPixel(screen(), console::kYellow, 550, 184, 632, 191)) << "prompt gone";
  EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(Date(1, 7, 1990)));
}

// --- search ---

TEST_F(DateCommandsTest, SearchFindsTheNextDayWithAnythingInIt) {
  struct Case {
    const char* what;
    int day;
    std::string text, amount;
  };
  for (const Case& k :
       {Case{"an amount alone", 22, "", "5"}, Case{"a text of blanks", 18, "   ", ""}}) {
    SCOPED_TRACE(k.what);
    MakeYearFile(1990);
    PutLine(15, 6, 1990, 1, "Start", "1");
    PutLine(k.day, 6, 1990, 3, k.text, k.amount);
    PutLine(25, 6, 1990, 1, "Spaeter", "");
    auto& c = StartConsole(Date(15, 6, 1990));
    c.QueueExtended(kDown);
    c.QueueExtended(kRight);
    c.QueueExtended(kF5);
    RunDiary();

    EXPECT_EQ(DatesSet(con()), (std::vector<int>{19900600 + k.day, 19900615}));
    EXPECT_EQ(c.Tones(), (std::vector<Tone>{kConfirm, kConfirm, kSearchEnd, kConfirm}));
    EXPECT_FALSE(AnyPixel(screen(), console::kLightGreen, 10, 56, 630, 63)) << "start day erased";
    EXPECT_EQ(console::BitmapTextAt(screen(), 560, 72, console::kLightGreen, 8),
              k.amount.empty() ? "        " : "    5.00");
    EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(Date(k.day, 6, 1990)));
    EXPECT_EQ(console::BitmapTextAt(screen(), 552, 64, console::kYellow, 1), "\x1a")
        << "the marker keeps its place";
  }
}

TEST_F(DateCommandsTest, SearchWithNothingAheadOnlyBeeps) {
  struct Case {
    const char* what;
    int start_day;
  };
  for (const Case& k : {Case{"on the last day", 30}, Case{"entries only behind", 20}}) {
    SCOPED_TRACE(k.what);
    MakeYearFile(1990);
    PutLine(10, 6, 1990, 1, "Frueher", "");
    PutLine(k.start_day, 6, 1990, 14, "Heute", "");
    RunWith(Date(k.start_day, 6, 1990), Ext(kF5));
    EXPECT_EQ(DatesSet(con()), (std::vector<int>{19900600 + k.start_day}));
    EXPECT_EQ(con().Tones(), (std::vector<Tone>{kConfirm, kSearchEnd, kConfirm}));
    EXPECT_EQ(console::BitmapTextAt(screen(), 25, 160, console::kLightGreen, 5), "Heute");
    EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(Date(k.start_day, 6, 1990)));
  }
}

// --- a wide amount beside the marker ---

// A valid date entry erases the day's lines and places the marker on line 1 before it draws the
// new day's lines: the amount beside the old marker is no longer on the screen and must not be
// drawn again there, neither from the day left nor from the same day of a month just loaded.
TEST_F(DateCommandsTest, DateEntryLeavesNoAmountOfAnotherDayBesideTheOldMarker) {
  struct Case {
    const char* name;
    const char* typed;
  };
  for (const Case& c : {Case{"same month", "20061990"}, Case{"another month", "20071990"}}) {
    SCOPED_TRACE(c.name);
    StartOnJuneTenthWithTheMarkerBesideAWideAmount();
    PutLine(10, 7, 1990, 3, "", "1234567");  // 10 July: held after the load, never shown
    con().QueueExtended(kF1);
    con().QueueKeys(c.typed);

    RunDiary();

    // 20 June and 20 July are empty: nothing green on line 3, the marker on line 1.
    EXPECT_EQ(AmountColumnPixels(screen(), 72, console::kLightGreen), 0);
    EXPECT_EQ(TextAt(552, 56, console::kYellow, 1), "\x1a");
    EXPECT_EQ(AmountColumnPixels(screen(), 72, console::kYellow), 0);
  }
}

// The search erases the start day's lines and draws the found day's without moving the marker:
// erasing a wide amount must not take pixels from the marker standing on its first cell.
TEST_F(DateCommandsTest, SearchKeepsTheMarkerWholeBesideAnErasedWideAmount) {
  StartOnJuneTenthWithTheMarkerBesideAWideAmount();
  PutLine(12, 6, 1990, 1, "gefunden", "");
  con().QueueExtended(kF5);

  RunDiary();

  EXPECT_EQ(TextAt(25, 56, console::kLightGreen, 8), "gefunden");
  EXPECT_EQ(AmountColumnPixels(screen(), 72, console::kLightGreen), 0);
  EXPECT_EQ(TextAt(552, 72, console::kYellow, 1), "\x1a");
}

// --- the last day of a month ---

TEST(LastDayOfMonth, CountsEveryMonthsDays) {
  struct Case {
    int month, year, last;
  };
  for (const Case& k : {Case{1, 1990, 31}, Case{2, 1990, 28}, Case{2, 1992, 29}, Case{2, 2000, 29},
                        Case{2, 2100, 28}, Case{4, 1990, 30}, Case{12, 2100, 31},
                        Case{12, 1979, 31}, Case{2, 1980, 29}, Case{9, 2101, 30}}) {
    EXPECT_EQ(LastDayOfMonth(k.month, k.year), k.last) << k.month << "." << k.year;
  }
}

}  // namespace
}  // namespace diary::testing
