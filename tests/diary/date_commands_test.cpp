// SPDX-License-Identifier: MIT
// Next day, previous day, the typed date and the search, run through the whole diary on the
// scripted console: the YearFiles' bytes, the sounds, the dates set and the screen.

#include <gtest/gtest.h>

#include <chrono>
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

SystemDate Date(int day, int month, int year) {
  namespace ch = std::chrono;
  const ch::weekday weekday{ch::sys_days{ch::year{year} / month / day}};
  return {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
          static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(weekday.c_encoding())};
}
int Yyyymmdd(const SystemDate& d) {
  return d.year * 10000 + d.month * 100 + d.day;
}

// The 70 bytes of one record of a YearFile.
std::vector<std::uint8_t> Record(const std::vector<std::uint8_t>& file, int number) {
  const auto first = file.begin() + static_cast<std::ptrdiff_t>(number) * 70;
  return {first, first + 70};
}
std::vector<std::uint8_t> Bytes(const storage::LineRecord& r) {
  return {r.begin(), r.end()};
}
// A record the diary wrote holds the separator in its line string; the generator's are all 0.
bool WrittenByDiary(const std::vector<std::uint8_t>& file, int number) {
  const auto record = Record(file, number);
  for (int i = 1; i <= record[0]; ++i)
    if (record[static_cast<std::size_t>(i)] == 127) return true;
  return false;
}
bool AllWrittenByDiary(const std::vector<std::uint8_t>& file, int first, int end) {
  for (int r = first; r < end; ++r)
    if (!WrittenByDiary(file, r)) return false;
  return true;
}
bool NoneWrittenByDiary(const std::vector<std::uint8_t>& file, int first, int end) {
  for (int r = first; r < end; ++r)
    if (WrittenByDiary(file, r)) return false;
  return true;
}

// The pixels of `colour` in a rectangle, as a bit mask.
std::vector<bool> ColourMask(const console::Surface& s, int colour, int x1, int y1, int x2,
                             int y2) {
  std::vector<bool> mask;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) mask.push_back(s.Pixel(x, y) == colour);
  return mask;
}
bool AnyPixel(const console::Surface& s, int colour, int x1, int y1, int x2, int y2) {
  for (bool set : ColourMask(s, colour, x1, y1, x2, y2))
    if (set) return true;
  return false;
}
std::vector<bool> HeaderMask(const console::Surface& s) {
  return ColourMask(s, console::kYellow, 0, 0, 639, 34);
}
// Main box inside the frame, below the headings: where the day's lines and amounts are drawn.
bool AnyDayLinePixel(const console::Surface& s) {
  return AnyPixel(s, console::kLightGreen, 10, 52, 630, 170);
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
  // The dates the diary set, in order (the last one is the start date put back at exit).
  std::vector<int> DatesSet() {
    std::vector<int> dates;
    for (const auto& e : con().Events())
      if (e.kind == ConsoleEvent::Kind::kSetSystemDate) dates.push_back(e.value);
    return dates;
  }
  // The header as a diary freshly started on `date` draws it.
  std::vector<bool> ReferenceHeader(SystemDate date) {
    console::ScriptedConsole c(date);
    c.OpenGraphics();
    Diary d(c, files_ref(), folder_);
    d.screen.header_redraw = true;
    d.DrawDateHeader();
    return HeaderMask(c.surface());
  }
};

std::vector<std::uint8_t> Ext(std::uint8_t scan) {
  return {0, scan};
}
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a,
                                    const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<std::uint8_t> Keys(std::string_view text) {
  return {text.begin(), text.end()};
}

// --- next and previous day ---

TEST_F(DateCommandsTest, NextDayFromJanuary31SavesJanuaryAndLoadsFebruary) {
  MakeYearFile(1990);
  PutLine(31, 1, 1990, 1, "Januar", "1.5");
  PutLine(1, 2, 1990, 1, "Februar", "");
  RunWith(Date(31, 1, 1990), Ext(kEnd));

  const auto file = FileBytes(1990);
  EXPECT_TRUE(AllWrittenByDiary(file, 0, 434)) << "January saved on leaving it";
  EXPECT_EQ(Record(file, storage::RecordNumber(31, 1, 1990, 1)),
            Bytes(storage::FormRecord("Januar", "1.5")));
  EXPECT_TRUE(AllWrittenByDiary(file, 434, 826)) << "February saved at exit";
  EXPECT_TRUE(NoneWrittenByDiary(file, 826, 5138)) << "nothing after February touched";

  EXPECT_EQ(DatesSet(), (std::vector<int>{19900201, 19900131}));
  // Start-up load, January saved, February loaded, the day change, February saved at exit.
  EXPECT_EQ(con().Tones(), (std::vector<Tone>{kConfirm, kConfirm, kConfirm, kConfirm, kConfirm}));
  EXPECT_EQ(console::BitmapTextAt(screen(), 25, 56, console::kLightGreen, 8), "Februar ");
  EXPECT_FALSE(AnyPixel(screen(), console::kLightGreen, 560, 56, 630, 63)) << "old amount erased";
  EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(Date(1, 2, 1990)));
  EXPECT_EQ(diary().book.month, 2);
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
  EXPECT_EQ(diary().book.file_year, 1991);
  EXPECT_EQ(diary().book.year_file_name, "1991");

  EXPECT_EQ(DatesSet(), (std::vector<int>{19910101, 19901231}));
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

    EXPECT_EQ(DatesSet(),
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
  EXPECT_FALSE(diary().book.load_failed);

  EXPECT_EQ(DatesSet(), (std::vector<int>{19891231, 19900101}));
  // Start-up load, January saved, December loaded, the day change, December "saved" at exit.
  EXPECT_EQ(c.Tones(), (std::vector<Tone>{kConfirm, kConfirm, kConfirm, kConfirm, kConfirm}));
  EXPECT_FALSE(AnyDayLinePixel(screen())) << "an empty December";
  EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(Date(31, 12, 1989)));
  EXPECT_EQ(diary().book.year_file_name, "1989");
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
  EXPECT_EQ(DatesSet(), (std::vector<int>{19900616, 19900617, 19900616, 19900615}));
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
      EXPECT_EQ(DatesSet(), (std::vector<int>{Yyyymmdd(*k.taken), 19900620}));
      EXPECT_FALSE(AnyPixel(screen(), console::kYellow, 550, 184, 632, 191)) << "prompt gone";
      EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(*k.taken));
    } else {
      EXPECT_EQ(DatesSet(), (std::vector<int>{19900620}));
      EXPECT_EQ(console::BitmapTextAt(screen(), 562, 184, console::kYellow, 8), "TTMMJJJJ");
      EXPECT_FALSE(AnyPixel(screen(), console::kYellow, 12, 8, 630, 28)) << "header blank";
      EXPECT_FALSE(AnyDayLinePixel(screen())) << "lines blank";
    }
  }
}

TEST_F(DateCommandsTest, DateEntryShowsEachTypedCharacterInPlaceOfItsPlaceholder) {
  MakeYearFile(1990);
  auto& c = StartConsole(Date(20, 6, 1990));
  c.QueueExtended(kInsert);  // the prompt takes the InsertMode label's place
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
  EXPECT_EQ(DatesSet(), (std::vector<int>{19900603, 19900620}));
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

  EXPECT_EQ(DatesSet(), (std::vector<int>{19920229, 19900620}));
  EXPECT_EQ(con().Tones(), (std::vector<Tone>{kConfirm, kConfirm, kConfirm, kConfirm}));
  EXPECT_EQ(console::BitmapTextAt(screen(), 25, 72, console::kLightGreen, 9), "Schalttag");
  EXPECT_EQ(diary().book.year_file_name, "1992");
}

TEST_F(DateCommandsTest, DateEntryTakesAValidDateAfterTwentyInvalidOnes) {
  MakeYearFile(1990);
  PutLine(1, 7, 1990, 1, "Juli", "");
  auto keys = Ext(kF1);
  for (int i = 0; i < 20; ++i) keys = keys + Keys(i % 2 ? "31041990" : "-1-1----");
  RunWith(Date(20, 6, 1990), keys + Keys("01071990"));

  EXPECT_EQ(con().KeysLeft(), 0u);
  EXPECT_EQ(DatesSet(), (std::vector<int>{19900701, 19900620}));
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

    EXPECT_EQ(DatesSet(), (std::vector<int>{19900600 + k.day, 19900615}));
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
    EXPECT_EQ(DatesSet(), (std::vector<int>{19900600 + k.start_day}));
    EXPECT_EQ(con().Tones(), (std::vector<Tone>{kConfirm, kSearchEnd, kConfirm}));
    EXPECT_EQ(console::BitmapTextAt(screen(), 25, 160, console::kLightGreen, 5), "Heute");
    EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(Date(k.start_day, 6, 1990)));
  }
}

// --- a diary left open over midnight at a month's end ---

TEST_F(DateCommandsTest, AfterMidnightTheMonthHeldDecidesWhetherToSaveAndLoad) {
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
    auto& c = StartConsole(Date(31, 1, 1990), 24LL * 3600 * 1000 - 60 * 1000);
    c.SetBeforeReadKey([&c](std::size_t keys_read) {
      if (keys_read == 0) c.AdvanceTime(2 * 60 * 1000);
    });
    c.QueueKeys(";");
    for (auto key : k.keys) c.QueueKey(key);
    RunDiary();

    EXPECT_EQ(DatesSet(), (std::vector<int>{k.date_set, 19900131}));
    EXPECT_EQ(TextAt(25, 8 * (k.line + 6), console::kLightGreen, 5), k.entry);
    EXPECT_EQ(diary().book.month, k.month_changed ? 2 : 1);
    const auto file = FileBytes(1990);
    EXPECT_TRUE(AllWrittenByDiary(file, 0, 434)) << "January saved into January";
    EXPECT_EQ(AllWrittenByDiary(file, 434, 826), k.month_changed);
    EXPECT_EQ(Record(file, storage::RecordNumber(31, 1, 1990, 1)),
              Bytes(storage::FormRecord("Jan31", "")));
  }
}

TEST_F(DateCommandsTest, AfterMidnightSearchFindsNothingInTheMonthLeftBehind) {
  MakeYearFile(1990);
  PutLine(5, 1, 1990, 1, "Jan05", "");
  auto& c = StartConsole(Date(31, 1, 1990), 24LL * 3600 * 1000 - 60 * 1000);
  c.SetBeforeReadKey([&c](std::size_t keys_read) {
    if (keys_read == 0) c.AdvanceTime(2 * 60 * 1000);
  });
  c.QueueExtended(kF5);
  RunDiary();
  EXPECT_EQ(DatesSet(), (std::vector<int>{19900131}));
  EXPECT_EQ(c.Tones(), (std::vector<Tone>{kConfirm, kSearchEnd, kConfirm}));
  EXPECT_FALSE(AnyDayLinePixel(screen())) << "January 5 is not shown as 5 February";
}

// --- the last day of a month ---

TEST(LastDayOfMonth, CountsEveryMonthsDays) {
  struct Case {
    int month, year, last;
  };
  for (const Case& k : {Case{1, 1990, 31}, Case{2, 1990, 28}, Case{2, 1992, 29}, Case{2, 2000, 29},
                        Case{2, 2100, 28}, Case{4, 1990, 30}, Case{12, 2100, 31},
                        Case{12, 1979, 31}, Case{2, 1980, 29}, Case{9, 2101, 30}}) {
    EXPECT_EQ(Diary::LastDayOfMonth(k.month, k.year), k.last) << k.month << "." << k.year;
  }
}

}  // namespace
}  // namespace diary::testing
