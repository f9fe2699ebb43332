// SPDX-License-Identifier: MIT
// F3 and Alt+F3 through the whole diary: the bytes that reach the printer port, compared byte for
// byte with streams put together here from the printout's layout, the printer failures, and the
// jobs handed on to the console's print command.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diary_fixture.h"
#include "tests/support/printout.h"

namespace diary::testing {
namespace {

using console::ConsoleEvent;
using console::SystemDate;
using console::Tone;

// --- the printout, piece by piece ---

using test_support::printout::DayPrint;
using test_support::printout::Heading;
using test_support::printout::kBlankLine;
using test_support::printout::kCrLf;
using test_support::printout::kEmptyLine;
using test_support::printout::kResetLine;
using test_support::printout::Line;
using test_support::printout::Rule;

// The date header as the printout shows it: "Sonntag, 4. 3.1990".
std::string Header(const SystemDate& d) {
  static constexpr std::array<const char*, 7> kNames = {
      "Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
  return std::string(kNames[d.weekday]) + ", " + std::to_string(d.day) + "." +
         (d.month < 10 ? " " : "") + std::to_string(d.month) + "." + std::to_string(d.year);
}

// A day print of `date`: its 14 print lines in order.
std::string DayPrint(const SystemDate& date, const std::vector<std::string>& lines) {
  return DayPrint(Header(date), lines);
}

// One day of a month print: `printed` holds (line number, print line) of the lines in use.
std::string MonthDay(const SystemDate& date,
                     const std::vector<std::pair<int, std::string>>& printed = {}) {
  std::string out = Heading(Header(date)) + Rule(80);
  for (const auto& [line, text] : printed)
    if (line == 1) out += text;
  out += kResetLine;
  for (const auto& [line, text] : printed)
    if (line > 1) out += text;
  out += Rule(80) + kEmptyLine;
  if (date.weekday == 0) out += kEmptyLine + kEmptyLine;
  return out;
}

const Tone kErrorTone{200, 500};

// The top box, where the date header stands, as (colour of every pixel).
std::vector<int> HeaderBox(const console::Surface& s) {
  std::vector<int> pixels;
  for (int y = 6; y <= 29; ++y)
    for (int x = 6; x <= 634; ++x) pixels.push_back(s.Pixel(x, y));
  return pixels;
}

class PrintingTest : public DiaryTest {};

TEST_F(PrintingTest, DayPrintOfAnEmptyDay) {
  MakeYearFile(1990);
  PutLine(5, 3, 1990, 1, "Morgen", "9");  // another day: not printed
  auto& c = StartConsole(Date(4, 3, 1990));
  c.QueueExtended(kF3);

  EXPECT_EQ(RunDiary(), 0);

  const std::vector<std::string> lines(14, kBlankLine);
  EXPECT_EQ(c.PrinterBytes(), DayPrint(Date(4, 3, 1990), lines));
  EXPECT_EQ(Header(Date(4, 3, 1990)), "Sonntag, 4. 3.1990");  // the helper itself
  EXPECT_EQ(CountTone(c.Tones(), kErrorTone), 0);
  EXPECT_EQ(DatesSet(c), std::vector<int>{Yyyymmdd(Date(4, 3, 1990))});  // only the exit's restore
}

TEST_F(PrintingTest, DayPrintOfTextsAndAmounts) {
  const std::string full_text(62, 'x');
  const std::string cp437_text =
      "K\x84se, \x94l und Gr\x81\xe1"
      "e \xc4\xb3";  // code page 437: umlauts, sharp s, box lines
  MakeYearFile(1990);
  PutLine(15, 1, 1990, 1, "Brot", "12.5");
  PutLine(15, 1, 1990, 2, "Miete", "-650");
  PutLine(15, 1, 1990, 3, "", "0");             // reads as 0: no amount printed
  PutLine(15, 1, 1990, 4, "Kino", "12 ");       // a blank after the digits: unreadable, reads as 0
  PutLine(15, 1, 1990, 5, full_text, "-99.5");  // 62 + separator + 6: fits a record
  PutLine(15, 1, 1990, 6, cp437_text, "");
  PutLine(15, 1, 1990, 7, "Bahn", ".5");
  PutLine(15, 1, 1990, 8, "Auto", "1234567");
  PutLine(15, 1, 1990, 9, "Tee", "100.005");  // held in 40 bits just above 100.005
  PutLine(15, 1, 1990, 14, "", "-0.004");     // rounds to -0.00, printed as it is
  PutLine(16, 1, 1990, 1, "Morgen", "9");
  auto& c = StartConsole(Date(15, 1, 1990));
  c.QueueExtended(kF3);

  EXPECT_EQ(RunDiary(), 0);

  std::vector<std::string> lines(14, kBlankLine);
  lines[0] = Line("Brot", "   12.50");
  lines[1] = Line("Miete", " -650.00");
  lines[2] = kBlankLine;
  lines[3] = Line("Kino");
  lines[4] = full_text + " " + "     " + "  -99.50" + kCrLf;  // one blank after 62 characters
  lines[5] = Line(cp437_text);
  lines[6] = Line("Bahn", "    0.50");
  lines[7] = Line("Auto", "1234567.00");  // longer than 8 places: all 10 characters
  lines[8] = Line("Tee", "  100.01");
  lines[13] = Line("", "   -0.00");
  EXPECT_EQ(c.PrinterBytes(), DayPrint(Date(15, 1, 1990), lines));
  EXPECT_EQ(lines[4].size(), 62u + 1 + 5 + 8 + 2);
  EXPECT_EQ(CountTone(c.Tones(), kErrorTone), 0);
}

TEST_F(PrintingTest, MonthPrintOfAnEmptyMonthWithTheSundaysExtraLines) {
  MakeYearFile(1990);
  auto& c = StartConsoleWithSnapshots(Date(15, 2, 1990));
  c.QueueExtended(kAltF3);

  EXPECT_EQ(RunDiary(), 0);

  std::string expected;
  for (int d = 1; d <= 28; ++d) expected += MonthDay(Date(d, 2, 1990));
  EXPECT_EQ(c.PrinterBytes(), expected);
  // Four Sundays in February 1990, each followed by three empty lines in all.
  EXPECT_EQ(Header(Date(4, 2, 1990)), "Sonntag, 4. 2.1990");
  EXPECT_NE(expected.find(Rule(80) + kEmptyLine + kEmptyLine + kEmptyLine +
                          Heading("Montag, 26. 2.1990")),
            std::string::npos);

  // Each day's header comes from its date: the date is left alone and only the exit's restore
  // sets it; the diary stays on the 15th.
  EXPECT_EQ(DatesSet(c), std::vector<int>{Yyyymmdd(Date(15, 2, 1990))});
  EXPECT_EQ(diary().Day(), (WorkingDay{1990, 2, 15, 4}));
  // Nothing was drawn in the header box: as it stood after the start-up's month load.
  const console::Surface* before = ScreenAtPause(100);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(HeaderBox(screen()), HeaderBox(*before));
  EXPECT_EQ(CountTone(c.Tones(), kErrorTone), 0);
}

TEST_F(PrintingTest, MonthPrintLeavesOutEmptyLinesAndEndsOnTheLastDay) {
  MakeYearFile(1990);
  PutLine(1, 1, 1990, 1, "Neujahr", "");
  PutLine(1, 1, 1990, 3, "Sekt", "19.9");
  PutLine(17, 1, 1990, 2, "", "0");    // the Amount is not empty: printed, without an amount
  PutLine(17, 1, 1990, 4, "   ", "");  // blanks are a Text
  PutLine(31, 1, 1990, 14, "Ende", "-1");
  PutLine(1, 2, 1990, 1, "Februar", "5");  // the next month: not printed
  auto& c = StartConsole(Date(20, 1, 1990));
  c.QueueExtended(kAltF3);

  EXPECT_EQ(RunDiary(), 0);

  std::string expected;
  for (int d = 1; d <= 31; ++d) {
    std::vector<std::pair<int, std::string>> printed;
    if (d == 1) printed = {{1, Line("Neujahr")}, {3, Line("Sekt", "   19.90")}};
    if (d == 17) printed = {{2, kBlankLine}, {4, Line("   ")}};
    if (d == 31) printed = {{14, Line("Ende", "   -1.00")}};
    expected += MonthDay(Date(d, 1, 1990), printed);
  }
  EXPECT_EQ(c.PrinterBytes(), expected);
}

TEST_F(PrintingTest, MonthPrintStopsAtTheFirstFailedWriteAndGoesBackToTheStartDay) {
  MakeYearFile(1990);
  PutLine(15, 1, 1990, 1, "Heute", "1");
  PutLine(16, 1, 1990, 1, "Morgen", "2");
  auto& c = StartConsoleWithSnapshots(Date(15, 1, 1990));
  // The printer fails inside the heading of the 10th: each line goes out in one write, so the
  // stream ends with the 9th day.
  std::string sent;
  for (int d = 1; d <= 9; ++d) sent += MonthDay(Date(d, 1, 1990));
  c.FailPrinterWriteAt(sent.size() + 5, basics::IoResult::kDeviceError);
  c.QueueExtended(kAltF3);
  c.QueueExtended(kEnd);  // the diary goes on from the day it showed: End leads to the 16th

  EXPECT_EQ(RunDiary(), 0);

  EXPECT_EQ(c.PrinterBytes(), sent);
  EXPECT_EQ(CountTone(c.Tones(), kErrorTone), 1);
  const console::Surface* flash = ScreenAtPause(4000);
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(console::BitmapTextAt(*flash, 556, 184, console::kYellow, 9), "DRUCKER ?");

  // The print left the diary on the 15th: End then went to the 16th.
  const std::vector<int> dates = {Yyyymmdd(Date(16, 1, 1990)),
                                  Yyyymmdd(Date(15, 1, 1990))};  // the exit's restore
  EXPECT_EQ(DatesSet(c), dates);
  EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(Date(16, 1, 1990)));
  EXPECT_EQ(TextAt(25, 56, console::kLightGreen, 6), "Morgen");
}

TEST_F(PrintingTest, DayPrintStopsAtTheFirstFailedWrite) {
  MakeYearFile(1990);
  auto& c = StartConsole(Date(15, 1, 1990));
  // Fails in print line 5: the empty line, heading, rule, lines 1, reset, 2, 3 and 4 got out.
  const std::string sent = kEmptyLine + Heading("Montag, 15. 1.1990") + Rule(79) + kBlankLine +
                           kResetLine + kBlankLine + kBlankLine + kBlankLine;
  c.FailPrinterWriteAt(sent.size() + 67, basics::IoResult::kDeviceError);
  c.QueueExtended(kF3);

  EXPECT_EQ(RunDiary(), 0);

  EXPECT_EQ(c.PrinterBytes(), sent);
  EXPECT_EQ(CountTone(c.Tones(), kErrorTone), 1);
}

TEST_F(PrintingTest, PortThatFailedToOpenFailsBothPrintsAtOnce) {
  MakeYearFile(1990);
  PutLine(15, 1, 1990, 1, "Heute", "1");
  auto& c = StartConsoleWithSnapshots(Date(15, 1, 1990));
  c.FailPrinterOpen(basics::IoResult::kDeviceError);
  c.QueueExtended(kF3);
  c.QueueExtended(kAltF3);

  EXPECT_EQ(RunDiary(), 0);

  EXPECT_EQ(c.PrinterBytes(), "");
  EXPECT_TRUE(c.PrintJobsEnded().empty());
  // Once at start-up, once for each print.
  EXPECT_EQ(CountTone(c.Tones(), kErrorTone), 3);
  const console::Surface* month_flash = ScreenAtPause(4000, 2);
  ASSERT_NE(month_flash, nullptr);
  EXPECT_EQ(console::BitmapTextAt(*month_flash, 556, 184, console::kYellow, 9), "DRUCKER ?");
  // Neither print moved the diary off the 15th; only the exit's restore set the date.
  EXPECT_EQ(DatesSet(c), std::vector<int>{Yyyymmdd(Date(15, 1, 1990))});
  EXPECT_EQ(diary().Day(), (WorkingDay{1990, 1, 15, 1}));
  EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(Date(15, 1, 1990)));
}

// A port that could not be opened at start-up (the printer off, a spooler's pipe not read yet)
// is tried again at each print, as a PC's LPT1 was there whenever a print began.
TEST_F(PrintingTest, APortThatFailedAtStartUpIsOpenedAgainForEachPrint) {
  MakeYearFile(1990);
  PutLine(15, 1, 1990, 1, "Heute", "1");
  auto& c = StartConsole(Date(15, 1, 1990));
  c.FailPrinterOpen(basics::IoResult::kDeviceError);
  bool open_before_print = true;
  c.SetBeforeReadKey([&](std::size_t keys_read) {
    if (keys_read != 0) return;
    open_before_print = c.PrinterOpen();
    c.FailPrinterOpen(basics::IoResult::kOk);  // the printer is switched on
  });
  c.QueueExtended(kF3);

  EXPECT_EQ(RunDiary(), 0);

  EXPECT_FALSE(open_before_print);
  EXPECT_NE(c.PrinterBytes().find("Heute"), std::string::npos) << c.PrinterBytes();
  EXPECT_EQ(c.PrintJobsEnded().size(), 1u);
  EXPECT_EQ(CountTone(c.Tones(), kErrorTone), 1);  // the open at start-up only
}

TEST_F(PrintingTest, EachPrintThatReachedThePortInFullIsHandedOnOnce) {
  MakeYearFile(1990);
  PutLine(15, 1, 1990, 1, "Heute", "12.5");
  auto& c = StartConsole(Date(15, 1, 1990));
  c.QueueExtended(kF3);
  c.QueueExtended(kAltF3);
  c.QueueExtended(kF3);  // fails in its third line (below): not handed on
  std::string month;
  for (int d = 1; d <= 31; ++d) {
    month += d == 15 ? MonthDay(Date(d, 1, 1990), {{1, Line("Heute", "   12.50")}})
                     : MonthDay(Date(d, 1, 1990));
  }
  std::vector<std::string> lines(14, kBlankLine);
  lines[0] = Line("Heute", "   12.50");
  const std::string day = DayPrint(Date(15, 1, 1990), lines);
  c.FailPrinterWriteAt(day.size() + month.size() + 40, basics::IoResult::kDeviceError);

  EXPECT_EQ(RunDiary(), 0);

  EXPECT_EQ(c.PrintJobsEnded(), (std::vector<std::string>{day, month}));
  EXPECT_EQ(c.PrinterBytes().substr(0, day.size() + month.size()), day + month);
  EXPECT_EQ(CountTone(c.Tones(), kErrorTone), 1);
}

TEST_F(PrintingTest, AFailedHandOnFlashesDruckerOnceAndTheDiaryGoesOn) {
  // The print command fails after its 10 s; the port got every byte of both prints.
  MakeYearFile(1990);
  PutLine(16, 1, 1990, 1, "Morgen", "2");
  auto& c = StartConsoleWithSnapshots(Date(15, 1, 1990));
  c.FailPrintJobEnd(basics::IoResult::kDeviceError, 10'000);
  c.QueueExtended(kF3);
  c.QueueExtended(kAltF3);
  c.QueueExtended(kEnd);

  EXPECT_EQ(RunDiary(), 0);

  ASSERT_EQ(c.PrintJobsEnded().size(), 2u);
  EXPECT_EQ(c.PrinterBytes(), c.PrintJobsEnded()[0] + c.PrintJobsEnded()[1]);
  EXPECT_EQ(CountTone(c.Tones(), kErrorTone), 2);
  const console::Surface* flash = ScreenAtPause(4000, 1);
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(console::BitmapTextAt(*flash, 556, 184, console::kYellow, 9), "DRUCKER ?");
  // The month print's bytes went out at once when Alt+F3 was read; then the command's 10 s
  // passed, then the flash.
  std::int64_t printed_at = -1;
  std::int64_t flash_at = -1;
  for (const ConsoleEvent& e : c.Events()) {
    if (e.kind == ConsoleEvent::Kind::kReadKey && e.value == kAltF3)
      printed_at = e.time_ms;
    else if (e.kind == ConsoleEvent::Kind::kSoundOn && printed_at >= 0 && flash_at < 0)
      flash_at = e.time_ms;
  }
  EXPECT_EQ(flash_at - printed_at, 10'000);
  // And End went on from the 15th.
  EXPECT_EQ(HeaderMask(screen()), ReferenceHeader(Date(16, 1, 1990)));
  EXPECT_EQ(TextAt(25, 56, console::kLightGreen, 6), "Morgen");
}

}  // namespace
}  // namespace diary::testing
