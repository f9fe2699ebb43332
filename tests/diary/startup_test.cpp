// SPDX-License-Identifier: MIT
// The diary from its start to the first key: title, frame, header, the day's lines from the
// YearFile, the marker, and the sounds of the start-up load; also the printer and a missing file.

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "diarix_version.h"
#include "diary_fixture.h"
#include "storage/new_year_file.h"

namespace diary::testing {
namespace {

using console::Tone;

class StartUpTest : public DiaryTest {};

TEST_F(StartUpTest, ShowsTitleFrameHeaderAndTheDaysLines) {
  // Given 4 March 1990 (a Sunday) with lines 1 to 3, 5 and 6 in use, line 4 empty.
  MakeYearFile(1990);
  PutLine(4, 3, 1990, 1, "Brot", "12");
  PutLine(4, 3, 1990, 2, "Miete \x84", "-5");
  PutLine(4, 3, 1990, 3, "Kino", "12 ");  // a blank after the digits: does not parse
  PutLine(4, 3, 1990, 5, "", "3.5");      // an amount without text
  PutLine(4, 3, 1990, 6, "Auto", "1234567");
  PutLine(5, 3, 1990, 1, "Morgen", "9");  // the next day: not shown
  StartConsoleWithSnapshots({1990, 3, 4, 0});
  // Everything below is looked at while the diary waits for its second key.
  con().QueueKeys(";");

  EXPECT_EQ(RunDiary(), 0);

  // The title stands during the 1.5 s pause, red on blue.
  const console::Surface* title = ScreenAtPause(1500);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Rgb(0), title->Rgb(console::kBlue));
  EXPECT_GT(CountPixels(*title, console::kRed, 155, 70, 634, 130), 100);
  EXPECT_GT(CountPixels(*title, console::kRed, 590, 0, 639, 160), 20);  // the vertical credit
  // Exactly the title line of the project's version and the credit, nothing else.
  console::Surface expected;
  expected.SetColor(console::kRed);
  expected.SetTextStyle(console::Font::kTriplex, console::TextDirection::kHorizontal, 4);
  expected.DrawText(155, 70, std::string("Diarix  Ver. ") + diarix::kVersion + "  ");
  expected.SetTextStyle(console::Font::kSmall, console::TextDirection::kVertical, 4);
  expected.DrawText(630, 148, "x.quorin");
  EXPECT_TRUE(title->Pixels() == expected.Pixels());

  // The frame.
  EXPECT_EQ(TextAt(25, 42, console::kRed, 4), "Text");
  EXPECT_EQ(TextAt(568, 42, console::kRed, 6), "Betrag");
  EXPECT_EQ(TextAt(13, 184, console::kYellow, 66),
            "F1:Datum \xFA F2:Total \xFA F3:Druck \xFA F4:Leer \xFA F5:Search \xFA F6:Memzeile");
  for (int y : {120, 185}) {  // the double column rules of the main and the status box
    EXPECT_EQ(screen().Pixel(547, y), console::kRed) << y;
    EXPECT_EQ(screen().Pixel(548, y), 0) << y;
    EXPECT_EQ(screen().Pixel(549, y), console::kRed) << y;
  }
  EXPECT_EQ(screen().Pixel(5, 5), console::kRed);
  EXPECT_EQ(screen().Pixel(320, 50), console::kRed);  // the heading rule

  // The header of the system date, yellow in the top box: exactly this text.
  console::Surface header;
  header.SetColor(console::kYellow);
  header.SetTextStyle(console::Font::kTriplex, console::TextDirection::kHorizontal, 1);
  header.DrawText(210, 5, "Sonntag, 4. 3.1990");
  EXPECT_TRUE(HeaderMask(screen()) == HeaderMask(header));
  EXPECT_GT(CountPixels(screen(), console::kYellow, 210, 5, 634, 30), 50);
  EXPECT_EQ(CountPixels(screen(), console::kYellow, 6, 8, 200, 28), 0);

  // The lines, amounts right-aligned to x 624.
  EXPECT_EQ(TextAt(25, 56, console::kLightGreen, 4), "Brot");
  EXPECT_EQ(TextAt(560, 56, console::kLightGreen, 8), "   12.00");
  EXPECT_EQ(TextAt(25, 64, console::kLightGreen, 7), "Miete \x84");
  EXPECT_EQ(TextAt(560, 64, console::kLightGreen, 8), "   -5.00");
  EXPECT_EQ(TextAt(560, 72, console::kLightGreen, 8), "    0.00");
  EXPECT_EQ(CountPixels(screen(), console::kLightGreen, 25, 80, 630, 87), 0);  // line 4
  EXPECT_EQ(CountPixels(screen(), console::kLightGreen, 25, 88, 540, 95), 0);
  EXPECT_EQ(TextAt(560, 88, console::kLightGreen, 8), "    3.50");
  EXPECT_EQ(TextAt(544, 96, console::kLightGreen, 10), "1234567.00");  // across the rule
  EXPECT_EQ(CountPixels(screen(), console::kLightGreen, 10, 104, 630, 168), 0);

  // The marker on line 1 of the text column.
  EXPECT_EQ(TextAt(12, 56, console::kYellow, 1), "\x1a");

  // Exactly one 440 Hz beep for the load, then one for the save at exit; no flash. The `;` typed
  // does not beep: line 4 is free, so the day is not full.
  const auto tones = con().Tones();
  EXPECT_EQ(CountTone(tones, {440, 100}), 2);
  EXPECT_EQ(CountTone(tones, {200, 500}), 0);
  EXPECT_EQ(CountTone(tones, {200, 100}), 0);
  EXPECT_FALSE(con().BreakChecking());
}

TEST_F(StartUpTest, WithoutTheYearFileTheDayIsEmptyAndNoFileIsMade) {
  MakeYearFile(1989);
  const auto before = FileBytes(1989);
  StartConsoleWithSnapshots({1990, 3, 4, 0});
  con().QueueKeys(";");  // on an empty day: no beep

  EXPECT_EQ(RunDiary(), 0);

  // No flash: a year without a file is an empty year, not a failure.
  EXPECT_EQ(ScreenAtPause(4000), nullptr);
  EXPECT_EQ(CountPixels(screen(), console::kLightGreen, 10, 52, 630, 168), 0);
  EXPECT_FALSE(diary().Held().LoadFailed());

  const auto tones = con().Tones();
  EXPECT_EQ(CountTone(tones, {200, 500}), 0);
  EXPECT_EQ(CountTone(tones, {200, 100}), 0);
  EXPECT_EQ(CountTone(tones, {440, 100}), 2);  // the load and the save, with nothing to write
  EXPECT_FALSE(std::filesystem::exists(YearFile(1990)));
  EXPECT_EQ(FileBytes(1989), before);
}

TEST_F(StartUpTest, TheFirstLineSavedMakesTheYearFileWithTheGeneratorsBytes) {
  // Not even the diary folder is there (a first start from the menu).
  std::filesystem::remove_all(folder_.parent_path());
  StartConsole({1990, 3, 4, 0});
  con().QueueKey(kEnter);
  con().QueueKeys("Erster Eintrag");
  con().QueueKey(kEnter);

  EXPECT_EQ(RunDiary(), 0);

  struct stat info {};
  ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(YearFile(1990).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // zefra's file for 1990, with March as the diary writes it: every line empty but the one typed.
  const auto reference = root_ / "zefra-1990";
  ASSERT_EQ(storage::WriteNewYearFile(*files_, reference, 1990, storage::ExistingYearFile::kKeep),
            basics::IoResult::kOk);
  Bytes expected = test_support::ReadBytes(reference);
  const auto march = storage::ComputeMonthRange(3, 1990, 1990);
  const int typed = storage::RecordNumber(4, 3, 1990, 1);
  for (int r = march.first; r < march.end; ++r) {
    const auto record =
        r == typed ? storage::FormRecord("Erster Eintrag", "") : storage::FormRecord("", "");
    std::copy(record.begin(), record.end(),
              expected.begin() + static_cast<std::ptrdiff_t>(r) * storage::kRecordSize);
  }
  EXPECT_EQ(FileBytes(1990), expected);
  EXPECT_EQ(TextAt(25, 56, console::kLightGreen, 14), "Erster Eintrag");
  EXPECT_FALSE(std::filesystem::exists(JournalPath()));
}

TEST_F(StartUpTest, APrinterThatCannotBeOpenedIsReportedOnceAndNeverClosed) {
  MakeYearFile(1990);
  StartConsoleWithSnapshots({1990, 3, 4, 0});
  con().FailPrinterOpen(basics::IoResult::kDeviceError);
  con().QueueKeys("\x1b\x1b");

  EXPECT_EQ(RunDiary(), 0);

  // The flash comes first, before the title.
  const auto tones = con().Tones();
  ASSERT_FALSE(tones.empty());
  EXPECT_EQ(tones.front(), (Tone{200, 500}));
  EXPECT_EQ(CountTone(tones, {200, 500}), 1);
  const console::Surface* flash = ScreenAtPause(4000);
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(console::BitmapTextAt(*flash, 556, 184, console::kYellow, 9), "DRUCKER ?");
  ASSERT_NE(ScreenAtPause(1500), nullptr);
  EXPECT_EQ(CountTone(tones, {440, 100}), 2);  // the diary works on: load and save
  // The channel that never opened is not closed at exit: closing it would fail and end the run
  // with a run-time error report.
  std::string text;
  for (int row = 1; row <= 25; ++row) text += con().TextRow(row);
  EXPECT_EQ(text.find("Runtime error"), std::string::npos) << text;
  EXPECT_FALSE(con().PrinterOpen());
}

TEST_F(StartUpTest, AQuitDuringThePrinterFlashLeavesTheDateAlone) {
  // The window is closed while "DRUCKER ?" stands, before the start-up date has been read.
  MakeYearFile(1990);
  StartConsoleWithSnapshots({1990, 3, 4, 0});
  con().FailPrinterOpen(basics::IoResult::kDeviceError);
  QuitFromPause(1);

  EXPECT_EQ(RunDiary(), 0);

  for (const auto& e : con().Events())
    EXPECT_NE(e.kind, console::ConsoleEvent::Kind::kSetSystemDate) << e.value;
  EXPECT_EQ(con().GetSystemDate(), (console::SystemDate{1990, 3, 4, 0}));
  EXPECT_EQ(FileBytes(1990).size(), 359660u);
}

TEST_F(StartUpTest, AFailedPrinterCloseAtExitEndsWithARunTimeErrorReport) {
  MakeYearFile(1990);
  PutLine(4, 3, 1990, 1, "Brot", "12");
  StartConsole({1990, 3, 4, 0});
  con().FailPrinterClose(basics::IoResult::kDeviceError);
  con().QueueKeys("\x1b\x1b");

  EXPECT_EQ(RunDiary(), basics::DosNumber(basics::IoResult::kDeviceError));

  std::string text;
  for (int row = 1; row <= 25; ++row) text += con().TextRow(row);
  const std::string report = std::string("Runtime error 162: ") +
                             basics::IoResultMeaning(basics::IoResult::kDeviceError) + " (LPT1)";
  EXPECT_NE(text.find(report), std::string::npos) << text;
  // The month was saved before: the line now carries the separator.
  const auto bytes = FileBytes(1990);
  const auto at = static_cast<std::size_t>(storage::RecordNumber(1, 3, 1990, 1)) * 70;
  EXPECT_EQ(bytes[at], 1);
  EXPECT_EQ(bytes[at + 1], 127);
}

}  // namespace
}  // namespace diary::testing
