// SPDX-License-Identifier: MIT
// Shift+F5, the search for words in the days after the one shown (the rest of the month held,
// then the later months and years from their files), and Page Up / Page Down, the same day a
// year before or after: through the whole diary on the scripted console.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diary_fixture.h"

namespace diary::testing {
namespace {

using console::SystemDate;
using console::Tone;
using console::keys::kBackspace;
using console::keys::kPageDown;
using console::keys::kPageUp;
using console::keys::kShiftF5;

const Tone kConfirm{440, 100};  // a month loaded or saved, a day changed, a day found
const Tone kSearchEnd{400, 100};
const Tone kRefused{200, 100};

// The status row right of the column rule, where the prompt stands.
std::string PromptShown(const console::Surface& s) {
  return console::BitmapTextAt(s, kPromptX, kStatusY, console::kYellow, 8);
}

class AcrossYearsTest : public DiaryTest {
 protected:
  void RunWith(SystemDate start, const Bytes& keys) {
    auto& c = StartConsole(start);
    for (auto k : keys) c.QueueKey(k);
    RunDiary();
  }
  // Shift+F5, the words and Enter.
  static Bytes Search(std::string_view words) {
    return Ext(kShiftF5) + Keys(words) + Bytes{kEnter};
  }
  // Whether the marker stands before line `line` of the text column.
  bool MarkerOnLine(int line) {
    return console::BitmapTextAt(screen(), kTextMarkerX, LineY(line), console::kYellow, 1) ==
           "\x1a";
  }
};

// --- Shift+F5 ---

TEST_F(AcrossYearsTest, FindsTheNextDayWithTheWordsWhereverItLies) {
  // 15 March 1990 is shown; the day found is the first after it whose line holds every word,
  // case folded, in the month held, a later month, or a later year with a file.
  struct Case {
    const char* name;
    const char* typed;
    WorkingDay found;
    int line;
  };
  const std::vector<Case> cases = {
      {"later in the month held", "kino", {1990, 3, 20, 2}, 4},
      {"a later month of the year", "ZAHNARZT", {1990, 7, 2, 1}, 3},
      {"umlaut typed in capitals", "M\x9aLLER", {1990, 7, 2, 1}, 3},
      {"two words in any order", "bahn karte", {1990, 12, 31, 1}, 14},
      {"past a year without a file", "geburtstag", {1992, 1, 6, 1}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeYearFile(1990);
    MakeYearFile(1992);
    std::filesystem::remove(YearFile(1991));
    PutLine(10, 3, 1990, 1, "Kino, Zahnarzt, Geburtstag", "");  // before the day shown
    PutLine(20, 3, 1990, 4, "Kino mit Anna", "12");
    PutLine(2, 7, 1990, 3, "Zahnarzt M\x81ller", "30.00");
    PutLine(31, 12, 1990, 14, "Karte f\x81r die Bahn", "");
    PutLine(6, 1, 1992, 1, "Geburtstag", "");
    RunWith(Date(15, 3, 1990), Search(c.typed));

    EXPECT_EQ(diary().Day(), c.found);
    EXPECT_EQ(diary().Held().Month().month, c.found.month);
    EXPECT_EQ(diary().Held().Month().year, c.found.year);
    EXPECT_TRUE(MarkerOnLine(c.line)) << "the line cursor on the line found";
    EXPECT_EQ(HeaderMask(screen()),
              ReferenceHeader({c.found.year, c.found.month, c.found.day, c.found.weekday}));
    const std::vector<int> dates = DatesSet(con());
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[0], c.found.year * 10000 + c.found.month * 100 + c.found.day);
    const bool month_changed = c.found.month != 3;
    // Start-up load; found; March saved and the new month loaded as End does; the search's end;
    // the month saved at exit.
    std::vector<Tone> tones{kConfirm, kConfirm};
    if (month_changed) tones.insert(tones.end(), {kConfirm, kConfirm});
    tones.insert(tones.end(), {kSearchEnd, kConfirm});
    EXPECT_EQ(con().Tones(), tones);
    if (month_changed) {
      EXPECT_TRUE(AllWrittenByDiary(FileBytes(1990), storage::RecordNumber(1, 3, 1990, 1),
                                    storage::RecordNumber(1, 4, 1990, 1)))
          << "March saved on leaving it";
    }
  }
}

TEST_F(AcrossYearsTest, TheDayFoundShowsItsLinesAndTheStatusSlotIsClearedAgain) {
  MakeYearFile(1990);
  MakeYearFile(1991);
  PutLine(15, 3, 1990, 1, "heute", "1.00");
  PutLine(2, 2, 1991, 5,
          "Stra\xe1"
          "enfest",
          "4.5");
  RunWith(Date(15, 3, 1990), Search("strasse"));

  EXPECT_EQ(diary().Day(), (WorkingDay{1991, 2, 2, 6}));
  EXPECT_EQ(TextAt(kLineTextX, LineY(5), console::kLightGreen, 11),
            "Stra\xe1"
            "enfest");
  EXPECT_EQ(TextAt(560, LineY(5), console::kLightGreen, 8), "    4.50");
  EXPECT_FALSE(AnyPixel(screen(), console::kLightGreen, 25, LineY(1), 630, LineY(1) + 7))
      << "the day left erased";
  EXPECT_FALSE(AnyPixel(screen(), console::kYellow, kStatusSlotLeftX, kStatusY, kStatusSlotRightX,
                        kStatusY + 7))
      << "the prompt is gone";
}

TEST_F(AcrossYearsTest, NothingFoundBeepsAsTheSearchDoesAndTheDayStays) {
  MakeYearFile(1990);
  MakeYearFile(1991);
  PutLine(14, 3, 1990, 1, "Zahnarzt", "");  // before the day shown
  PutLine(15, 3, 1990, 2, "Zahnarzt", "");  // the day shown itself
  PutLine(2, 2, 1991, 5, "Zahn", "arzt");   // the word only across text and amount
  RunWith(Date(15, 3, 1990), Search("zahnarzt"));

  EXPECT_EQ(diary().Day(), (WorkingDay{1990, 3, 15, 4}));
  EXPECT_EQ(diary().Held().Month().month, 3);
  EXPECT_EQ(DatesSet(con()), (std::vector<int>{19900315})) << "only the exit's";
  EXPECT_EQ(con().Tones(), (std::vector<Tone>{kConfirm, kSearchEnd, kConfirm}));
  EXPECT_EQ(TextAt(kLineTextX, LineY(2), console::kLightGreen, 8), "Zahnarzt");
}

TEST_F(AcrossYearsTest, EscGivesUpWithoutSearchingAndForgetsWhatWasTyped) {
  MakeYearFile(1990);
  PutLine(20, 3, 1990, 1, "Kino", "");
  std::optional<std::string> second_prompt;
  auto& c = StartConsole(Date(15, 3, 1990));
  for (auto k : Ext(kShiftF5) + Keys("kino") + Bytes{kEsc} + Ext(kShiftF5)) c.QueueKey(k);
  c.SetBeforeReadKey([&](std::size_t keys_read) {
    if (keys_read == 9) second_prompt = PromptShown(c.surface());
  });
  RunDiary();

  EXPECT_EQ(diary().Day(), (WorkingDay{1990, 3, 15, 4}));
  EXPECT_EQ(con().Tones(), (std::vector<Tone>{kConfirm, kConfirm})) << "load and exit save only";
  EXPECT_EQ(second_prompt, "SUCHTEXT") << "words given up are not kept";
}

TEST_F(AcrossYearsTest, AYearFileThatCannotBeReadIsPassedOver) {
  MakeYearFile(1990);
  std::filesystem::create_directories(YearFile(1991));  // opens, but reads nothing
  MakeYearFile(1992);
  PutLine(3, 3, 1992, 7, "Umzug", "");
  RunWith(Date(15, 3, 1990), Search("umzug"));

  EXPECT_EQ(diary().Day(), (WorkingDay{1992, 3, 3, 2}));
  EXPECT_TRUE(MarkerOnLine(7));
}

TEST_F(AcrossYearsTest, ShiftF5AgainSearchesOnWithTheSameWordsShownInThePrompt) {
  MakeYearFile(1990);
  MakeYearFile(1991);
  PutLine(20, 3, 1990, 1, "Kaffee", "");
  PutLine(1, 8, 1990, 2, "kaffee", "");
  PutLine(3, 1, 1991, 3, "KAFFEE", "");
  PutLine(4, 1, 1991, 1, "Tee", "");
  std::vector<std::string> prompts;
  auto& c = StartConsole(Date(15, 3, 1990));
  // The first search types the words; then Enter keeps them, twice; then new words replace them;
  // Backspace edits kept ones ("Tee" less its last letter is "Te").
  const Bytes keys = Search("kaffee") + Ext(kShiftF5) + Bytes{kEnter} + Ext(kShiftF5) +
                     Bytes{kEnter} + Search("tee") + Ext(kShiftF5) + Bytes{kBackspace, kEnter};
  for (auto k : keys) c.QueueKey(k);
  std::vector<WorkingDay> days;
  c.SetBeforeReadKey([&](std::size_t keys_read) {
    // Right after each Shift+F5 (its two bytes read), the prompt as it first stands.
    const std::vector<std::size_t> after_shift_f5 = {2, 11, 14, 17, 23};
    for (std::size_t at : after_shift_f5)
      if (keys_read == at) prompts.push_back(PromptShown(c.surface()));
    days.push_back(diary().Day());
  });
  RunDiary();

  EXPECT_EQ(prompts,
            (std::vector<std::string>{"SUCHTEXT", "kaffee  ", "kaffee  ", "kaffee  ", "tee     "}));
  // The days shown when each search was over, and at the end.
  EXPECT_EQ(days[11], (WorkingDay{1990, 3, 20, 2}));
  EXPECT_EQ(days[14], (WorkingDay{1990, 8, 1, 3}));
  EXPECT_EQ(days[17], (WorkingDay{1991, 1, 3, 4}));
  EXPECT_EQ(days[23], (WorkingDay{1991, 1, 4, 5}));
  EXPECT_EQ(diary().Day(), (WorkingDay{1991, 1, 4, 5})) << "'Te' finds nothing after 'Tee'";
}

TEST_F(AcrossYearsTest, LongWordsShowTheirLastEightCharactersAndStopAtALinesLength) {
  std::optional<std::string> shown;
  auto& c = StartConsole(Date(15, 3, 1990));
  const std::string long_words(70, 'w');
  for (auto k : Ext(kShiftF5) + Keys("abcdefghijk")) c.QueueKey(k);
  for (auto k : Keys(long_words)) c.QueueKey(k);
  c.SetBeforeReadKey([&](std::size_t keys_read) {
    if (keys_read == 13) shown = PromptShown(c.surface());
  });
  RunDiary();
  EXPECT_EQ(shown, "defghijk");
  // 11 typed and 51 more make a line's 62: the other 19 are refused.
  EXPECT_EQ(CountTone(con().Tones(), kRefused), 19);
}

// --- Page Up, Page Down ---

TEST_F(AcrossYearsTest, PageUpAndDownGoToTheSameDayAYearAwayWithinTheDateEntrysYears) {
  struct Case {
    const char* name;
    SystemDate start;
    std::uint8_t key;
    std::optional<int> shown;  // yyyymmdd, none when refused
  };
  const std::vector<Case> cases = {
      {"leap day forward", Date(29, 2, 1992), kPageDown, 19930228},
      {"leap day back", Date(29, 2, 1992), kPageUp, 19910228},
      {"into a leap year stays on 28 February", Date(28, 2, 1991), kPageDown, 19920228},
      {"the leap day of 2000 back to 1999", Date(29, 2, 2000), kPageUp, 19990228},
      {"down to 1980", Date(15, 6, 1981), kPageUp, 19800615},
      {"below 1980", Date(15, 6, 1980), kPageUp, std::nullopt},
      {"up to 2100", Date(31, 12, 2099), kPageDown, 21001231},
      {"beyond 2100", Date(1, 1, 2100), kPageDown, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunWith(c.start, Ext(c.key));
    const auto start = Yyyymmdd(c.start);
    if (!c.shown) {
      EXPECT_EQ(Yyyymmdd({diary().Day().year, diary().Day().month, diary().Day().day, 0}), start);
      EXPECT_EQ(CountTone(con().Tones(), kRefused), 1);
      EXPECT_EQ(DatesSet(con()), (std::vector<int>{start}));
      continue;
    }
    const WorkingDay& day = diary().Day();
    EXPECT_EQ(day.year * 10000 + day.month * 100 + day.day, *c.shown);
    EXPECT_EQ(diary().Held().Month().year, day.year);
    EXPECT_EQ(DatesSet(con()), (std::vector<int>{*c.shown, start}));
    EXPECT_EQ(HeaderMask(screen()), ReferenceHeader({day.year, day.month, day.day, day.weekday}));
  }
}

TEST_F(AcrossYearsTest, PageDownSavesTheMonthAndLoadsTheOtherYearsAsEndDoes) {
  MakeYearFile(1990);
  MakeYearFile(1991);
  PutLine(24, 12, 1990, 1, "Heiligabend 1990", "");
  PutLine(24, 12, 1991, 2, "Heiligabend 1991", "9.99");
  RunWith(Date(24, 12, 1990), Ext(kDown) + Ext(kPageDown));

  EXPECT_TRUE(AllWrittenByDiary(FileBytes(1990), storage::RecordNumber(1, 12, 1990, 1),
                                storage::RecordNumber(31, 12, 1990, 14) + 1))
      << "December 1990 saved on leaving it";
  EXPECT_EQ(diary().Held().Month().year, 1991);
  EXPECT_EQ(TextAt(kLineTextX, LineY(2), console::kLightGreen, 16), "Heiligabend 1991");
  EXPECT_TRUE(MarkerOnLine(1)) << "the line cursor back on line 1, as End puts it";
  // Start-up load; December saved, December 1991 loaded; the day change; the exit save.
  EXPECT_EQ(con().Tones(), (std::vector<Tone>{kConfirm, kConfirm, kConfirm, kConfirm, kConfirm}));
}

}  // namespace
}  // namespace diary::testing
