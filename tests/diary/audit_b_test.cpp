// SPDX-License-Identifier: MIT
// The diary left open over midnight: the commands that work on the day shown must keep working on
// the lines that stand on the screen, not on a day of the book the user cannot see.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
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
  // The yellow pixels of the top box, and those a diary freshly started on `date` draws there.
  static std::vector<bool> HeaderMask(const console::Surface& s) {
    std::vector<bool> mask;
    for (int y = 0; y <= 34; ++y)
      for (int x = 0; x < console::Surface::kWidth; ++x)
        mask.push_back(s.Pixel(x, y) == console::kYellow);
    return mask;
  }
  std::vector<bool> ReferenceHeader(console::SystemDate date) {
    console::ScriptedConsole c(date);
    c.OpenGraphics();
    Diary d(c, files_ref(), folder_);
    d.screen.header_redraw = true;
    d.DrawDateHeader();
    return HeaderMask(c.surface());
  }
  static std::vector<std::uint8_t> Formed(std::string_view text, std::string_view amount) {
    const auto record = storage::FormRecord(text, amount);
    return {record.begin(), record.end()};
  }
};

// After midnight the screen still shows the day before (its header is drawn again only by a day
// command), so Enter edits line 1 of that day; neither the clock's new day nor, at a month's end,
// day 1 of the month held is touched.
TEST_F(AuditBTest, AnEditAfterMidnightChangesTheLineOnTheScreen) {
  struct Case {
    const char* what;
    console::SystemDate shown;  // midnight takes the clock to the 1st of February or the 15th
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

    EXPECT_EQ(RecordOf(1990, k.shown.day, 1, 1), Formed("Neu", "7")) << "the line shown";
    EXPECT_EQ(RecordOf(1990, 1, 1, 1), Formed("Neujahr", "1"));
    EXPECT_EQ(RecordOf(1990, 15, 1, 1), Formed("Morgen", "2"));
    EXPECT_EQ(TextAt(25, 56, console::kLightGreen, 3), "Neu");
    EXPECT_EQ(TextAt(560, 56, console::kLightGreen, 8), "    7.00");
    EXPECT_EQ(con().GetSystemDate().day, k.shown.day) << "start-up date restored";
  }
}

// Passing midnight at a month's end leaves the book holding the month just ended while the date
// read names the 1st of the next. What is printed and summed is the month held and the day shown:
// January's lines never go out under February's dates.
TEST_F(AuditBTest, PrintsAndTotalsAfterMidnightAtAMonthsEndAreThoseOfTheDayShown) {
  const std::string day31 = "Mittwoch, 31. 1.1990";
  auto heading = [](std::string_view header) {
    return std::string("\x1b(s1H \x1b(s72V") + std::string(10, ' ') + std::string(header) + "\r\n";
  };
  auto printed = [](std::string_view text, std::string_view amount) {
    return std::string(text) + std::string(63 - text.size(), ' ') + "     " + std::string(amount) +
           "\r\n";
  };
  const std::string reset =
      "\x1b"
      "E\r\n";
  MakeYearFile(1990);
  PutLine(1, 1, 1990, 1, "Neujahr", "1");
  PutLine(31, 1, 1990, 1, "Silvester", "30");
  PutLine(1, 2, 1990, 1, "Februar", "500");

  {
    SCOPED_TRACE("day print");
    StartBeforeMidnight({1990, 1, 31, 3});
    con().QueueExtended(kF3);
    EXPECT_EQ(RunDiary(), 0);
    std::string expected = "\r\n" + heading(day31) + std::string(79, '-') + "\r\n";
    expected += printed("Silvester", "   30.00") + reset;
    for (int line = 2; line <= 14; ++line) expected += printed("", "");
    expected += std::string(79, '-') + "\r\n";
    EXPECT_EQ(con().PrinterBytes(), expected);
  }
  {
    SCOPED_TRACE("month print");
    StartBeforeMidnight({1990, 1, 31, 3});
    con().QueueExtended(kAltF3);
    EXPECT_EQ(RunDiary(), 0);
    const std::string& bytes = con().PrinterBytes();
    EXPECT_NE(bytes.find(heading("Montag, 1. 1.1990") + std::string(80, '-') + "\r\n" +
                         printed("Neujahr", "    1.00")),
              std::string::npos);
    EXPECT_NE(bytes.find(heading(day31) + std::string(80, '-') + "\r\n" +
                         printed("Silvester", "   30.00")),
              std::string::npos);
    EXPECT_EQ(bytes.find(". 2.1990"), std::string::npos) << "no February heading";
    EXPECT_EQ(bytes.find("Februar"), std::string::npos);
    std::vector<int> dates;
    for (const auto& e : con().Events())
      if (e.kind == console::ConsoleEvent::Kind::kSetSystemDate) dates.push_back(e.value);
    std::vector<int> walk;
    for (int d = 1; d <= 31; ++d) walk.push_back(19900100 + d);
    walk.push_back(19900201);  // back to the date the print started on
    walk.push_back(19900131);  // the exit's restore of the start-up date
    EXPECT_EQ(dates, walk);
  }
  {
    SCOPED_TRACE("totals");
    StartBeforeMidnight({1990, 1, 31, 3});
    con().QueueExtended(kF2);
    con().QueueKeys("ab");
    std::string day_total, month_total;
    con().SetBeforeReadKey([&](std::size_t keys_read) {
      if (keys_read == 0) con().AdvanceTime(2 * 60 * 1000);
      const std::string shown =
          console::BitmapTextAt(con().surface(), 544, 184, console::kYellow, 10);
      if (keys_read == 2) day_total = shown;
      if (keys_read == 3) month_total = shown;
    });
    RunDiary();
    EXPECT_EQ(day_total, "     30.00");
    EXPECT_EQ(month_total, "     31.00");
  }
}

// Within a month, after midnight the clock names the 15th while the screen still shows the 14th,
// its header and its lines: totals, the day print and the search all take the 14th. Only a
// command that moves to another day draws the header anew.
TEST_F(AuditBTest, WithinAMonthEveryCommandAfterMidnightActsOnTheDayShown) {
  const console::SystemDate thursday{1990, 6, 14, 4};
  const console::SystemDate friday{1990, 6, 15, 5};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> keys;
    std::vector<std::string> totals;  // shown while each dismissing key is awaited
    std::string printed;              // the day print's heading and first line, if any
    console::SystemDate header;       // the header on the screen afterwards
    std::string line_1;               // line 1 on the screen afterwards
    std::vector<int> dates_set;
  };
  const auto ext = [](std::uint8_t scan) { return std::vector<std::uint8_t>{0, scan}; };
  std::vector<std::uint8_t> f2 = ext(kF2);
  f2.insert(f2.end(), {'a', 'b'});
  const std::string heading_14 = std::string("\x1b(s1H \x1b(s72V") + std::string(10, ' ') +
                                 "Donnerstag, 14. 6.1990\r\n" + std::string(79, '-') + "\r\n" +
                                 "Heute" + std::string(58, ' ') + "     " + "    3.00\r\n";
  const std::vector<Case> cases = {
      {"F2: the day total and the month up to the 14th",
       f2,
       {"      3.00", "      4.00"},
       "",
       thursday,
       "Heute",
       {19900614}},
      {"F3: the 14th under its own heading",
       ext(kF3),
       {},
       heading_14,
       thursday,
       "Heute",
       {19900614}},
      {"F5: the search starts after the 14th and finds the 15th",
       ext(kF5),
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
    StartBeforeMidnight(thursday);
    for (auto key : k.keys) con().QueueKey(key);
    std::vector<std::string> totals;
    con().SetBeforeReadKey([&](std::size_t keys_read) {
      if (keys_read == 0) con().AdvanceTime(2 * 60 * 1000);
      const std::size_t first_dismissal = 2;  // after the two bytes of F2
      if (!k.totals.empty() && keys_read >= first_dismissal &&
          keys_read < first_dismissal + k.totals.size())
        totals.push_back(console::BitmapTextAt(con().surface(), 544, 184, console::kYellow, 10));
    });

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
    std::vector<int> dates;
    for (const auto& e : con().Events())
      if (e.kind == console::ConsoleEvent::Kind::kSetSystemDate) dates.push_back(e.value);
    EXPECT_EQ(dates, k.dates_set);
  }
}

}  // namespace
}  // namespace diary::testing
