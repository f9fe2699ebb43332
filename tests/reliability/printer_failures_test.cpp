// SPDX-License-Identifier: MIT
// The printer port failing at its open, at every single write of a day print and a month print,
// and at its close, through the whole diary: "DRUCKER ?", nothing sent after the failed write,
// the diary going on with the day it showed and its MonthBook untouched. A printer that stalls
// costs one stall, and a quit request while it stalls ends the diary as usual.

#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "reliability_fixture.h"

namespace diary::testing {
namespace {

class PrinterFailureTest : public ReliabilityTest {
 protected:
  // Given February 1990 with lines on the 15th and on a few other days.
  void MakeFiles() {
    MakeYearFile(1990);
    PutLine(15, 2, 1990, 1, "Heute", "12.5");
    PutLine(15, 2, 1990, 3, "", "-3");
    PutLine(4, 2, 1990, 1, "Sonntag", "");
    PutLine(28, 2, 1990, 14, "Letzter", "1");
  }
  // `edit_first` typed on the 15th when it is given, then F3, Alt+F3, End to the 16th, an edit
  // there, Esc Esc. Returns the exit code.
  int RunScenario(const std::function<void(console::ScriptedConsole&)>& fail,
                  std::string_view edit_first = "") {
    console::ScriptedConsole& c = StartConsoleWithSnapshots(Date(15, 2, 1990));
    fail(c);
    if (!edit_first.empty()) TypeLine(edit_first);
    Extended(kF3);
    Extended(kAltF3);
    Extended(kEnd);
    TypeLine("P");
    c.QueueKey(kEsc);
    c.QueueKey(kEsc);
    return RunDiary();
  }
};

TEST_F(PrinterFailureTest, EveryWriteOfBothPrintsFailsOnItsOwn) {
  MakeFiles();
  const Bytes original = FileBytes(1990);
  ASSERT_EQ(RunScenario([](console::ScriptedConsole&) {}), 0);
  const std::string printed = con().PrinterBytes();
  const Bytes clean = FileBytes(1990);
  ASSERT_EQ(CountErrorFlashes(con().Events()), 0);
  ASSERT_NE(clean, original);  // the edit on the 16th reached the file

  // Each printed line is one write: a write begins at the start and after every line end.
  std::vector<std::size_t> write_starts = {0};
  for (std::size_t at = printed.find("\r\n"); at != std::string::npos;
       at = printed.find("\r\n", at + 2)) {
    if (at + 2 < printed.size()) write_starts.push_back(at + 2);
  }
  ASSERT_GT(write_starts.size(), 19u + 28u * 5u);  // the day print and every day of the month
  // The day print is 19 lines: an empty one, the heading, a rule, 14 lines, the reset, a rule.
  // The month print begins with its first heading right after it.
  const std::size_t month_print_start = write_starts[19];
  ASSERT_EQ(printed.substr(month_print_start - 81, 81), std::string(79, '-') + "\r\n");
  ASSERT_EQ(printed[month_print_start], '\x1b');

  std::cout << "printer: " << write_starts.size() << " writes (" << month_print_start
            << " bytes of day print, " << printed.size() - month_print_start
            << " of month print), each failed on its own\n";
  for (const std::size_t start : write_starts) {
    SCOPED_TRACE("write at byte " + std::to_string(start));
    WriteYearFile(1990, original);
    const int exit_code = RunScenario([start](console::ScriptedConsole& c) {
      c.FailPrinterWriteAt(start, basics::IoResult::kDeviceError);
    });

    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(con().KeysLeft(), 0u);
    ASSERT_EQ(con().PrinterBytes(), printed.substr(0, start));
    // A failure in the day print stays on the port: the month print's first write, which
    // would carry the same byte, fails too.
    const int flashes = start < month_print_start ? 2 : 1;
    EXPECT_EQ(CountErrorFlashes(con().Events()), flashes);
    EXPECT_EQ(FlashMessages(), std::vector<std::string>(flashes, "DRUCKER ?"));
    // End went from the 15th to the 16th and the edit landed there: the diary was back on the
    // day it showed, with the MonthBook as it was.
    ASSERT_EQ(FileBytes(1990), clean);
    EXPECT_EQ(LastDateSet(con().Events()), 19900215);
  }
}

TEST_F(PrinterFailureTest, APortThatFailsToOpenOrToCloseLosesNothing) {
  MakeFiles();
  const Bytes original = FileBytes(1990);
  ASSERT_EQ(RunScenario([](console::ScriptedConsole&) {}), 0);
  const Bytes clean = FileBytes(1990);

  // Open: reported once at start-up, then by each print at once; the port is never closed.
  WriteYearFile(1990, original);
  EXPECT_EQ(RunScenario([](console::ScriptedConsole& c) {
              c.FailPrinterOpen(basics::IoResult::kDeviceError);
            }),
            0);
  EXPECT_EQ(FlashMessages(), (std::vector<std::string>{"DRUCKER ?", "DRUCKER ?", "DRUCKER ?"}));
  EXPECT_EQ(CountErrorFlashes(con().Events()), 3);
  EXPECT_TRUE(con().PrinterBytes().empty());
  EXPECT_EQ(FileBytes(1990), clean);
  EXPECT_EQ(con().KeysLeft(), 0u);

  // Close: the month is saved and the date restored before the run-time error ends the program.
  WriteYearFile(1990, original);
  EXPECT_EQ(RunScenario([](console::ScriptedConsole& c) {
              c.FailPrinterClose(basics::IoResult::kDeviceError);
            }),
            basics::DosNumber(basics::IoResult::kDeviceError));
  EXPECT_EQ(CountErrorFlashes(con().Events()), 0);
  EXPECT_EQ(FileBytes(1990), clean);
  EXPECT_EQ(LastDateSet(con().Events()), 19900215);
  EXPECT_NE(con().TextRow(1).find("162"), std::string::npos) << con().TextRow(1);
}

TEST_F(PrinterFailureTest, AStalledPrinterCostsOneStallPerPrintNotOnePerLine) {
  // The port fails a write after 10 s without taking a byte; each print gives up at the first.
  MakeFiles();
  console::ScriptedConsole& c = StartConsoleWithSnapshots(Date(15, 2, 1990));
  c.FailPrinterWriteAt(0, basics::IoResult::kDeviceError, 10'000);
  Extended(kF3);
  Extended(kAltF3);
  c.QueueKey(kEsc);
  c.QueueKey(kEsc);
  ASSERT_EQ(RunDiary(), 0);
  EXPECT_EQ(FlashMessages(), (std::vector<std::string>{"DRUCKER ?", "DRUCKER ?"}));
  // The key read after each print: its time less the key before it is one stall and one flash.
  std::vector<std::int64_t> key_times;
  for (const auto& event : c.Events()) {
    if (event.kind == console::ConsoleEvent::Kind::kReadKey) key_times.push_back(event.time_ms);
  }
  ASSERT_EQ(key_times.size(), 6u);  // 0 F3, 0 Alt+F3, Esc, Esc
  constexpr std::int64_t kFlashMs = 500 + 4000;
  EXPECT_EQ(key_times[2] - key_times[1], 10'000 + kFlashMs);
  EXPECT_EQ(key_times[4] - key_times[3], 10'000 + kFlashMs);
}

TEST_F(PrinterFailureTest, AQuitWhileThePrinterWaitsEndsTheDiaryAsUsual) {
  // Given an edit on the 15th, then F3 and Alt+F3 while the printer stalls, then an edit on the
  // 16th that must never happen: the quit during a print saves the month with the first edit,
  // puts the start date back and closes the port, with no flash.
  MakeFiles();
  const Bytes original = FileBytes(1990);
  ASSERT_EQ(RunScenario([](console::ScriptedConsole&) {}, "Q"), 0);
  const std::string printed = con().PrinterBytes();
  const std::size_t month_print = printed.find("\x1b(s1H", 10);  // the month print's first heading
  ASSERT_NE(month_print, std::string::npos);

  WriteYearFile(1990, original);
  {  // the same edit on the 15th alone
    StartConsoleWithSnapshots(Date(15, 2, 1990));
    TypeLine("Q");
    con().QueueKey(kEsc);
    con().QueueKey(kEsc);
    ASSERT_EQ(RunDiary(), 0);
  }
  const Bytes edited = FileBytes(1990);
  ASSERT_NE(edited, original);

  struct Case {
    const char* where;
    std::size_t byte;
  };
  const Case cases[] = {
      {"first byte of the day print", 0},
      {"a line of the day print", 300},
      {"heading of the month print", month_print + 3},
      {"deep in the month print", printed.size() - 100},
  };
  for (const Case& q : cases) {
    SCOPED_TRACE(q.where);
    WriteYearFile(1990, original);
    EXPECT_EQ(
        RunScenario([&q](console::ScriptedConsole& c) { c.QuitDuringPrinterWriteAt(q.byte); }, "Q"),
        0);
    EXPECT_GT(con().KeysLeft(), 0u);
    EXPECT_LE(con().PrinterBytes().size(), q.byte);
    EXPECT_EQ(con().PrinterBytes(), printed.substr(0, con().PrinterBytes().size()));
    EXPECT_EQ(CountErrorFlashes(con().Events()), 0);
    EXPECT_EQ(FileBytes(1990), edited);
    EXPECT_EQ(LastDateSet(con().Events()), 19900215);
    EXPECT_FALSE(con().PrinterOpen());
  }
}

}  // namespace
}  // namespace diary::testing
