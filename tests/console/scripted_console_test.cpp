// SPDX-License-Identifier: MIT
// The scripted console that the diary's tests run on: key queue and quitting, virtual clock and
// system date, sound log, text screen and printer port.

#include "tests/support/scripted_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"

namespace console {
namespace {

using Kind = ConsoleEvent::Kind;

// The endless loop has one way out, the QuitRequested that ReadKey throws once no key is left, so
// a hook that queued a key before each read would keep this from returning. The vector is declared
// outside the try block so that the keys gathered before the throw survive it.
std::vector<int> ReadAll(ScriptedConsole& c) {
  std::vector<int> keys;
  try {
    while (true) keys.push_back(c.ReadKey());
  } catch (const QuitRequested&) {
  }
  return keys;
}

TEST(ScriptedKeys, ComeInOrderAndRunOutAsAQuitRequest) {
  ScriptedConsole c;
  c.QueueKeys("a\r");
  // One extended key takes two places in the queue, keys::kExtended and then its own code. With
  // "a\r" giving two and Esc one, that makes 2 + 2 + 1 = 5 keys to count and to read.
  c.QueueExtended(keys::kF1);
  c.QueueKey(keys::kEsc);
  EXPECT_EQ(c.KeysLeft(), 5u);
  EXPECT_EQ(ReadAll(c),
            (std::vector<int>{'a', keys::kEnter, keys::kExtended, keys::kF1, keys::kEsc}));
  EXPECT_EQ(c.KeysRead(), 5u);
  EXPECT_EQ(c.KeysLeft(), 0u);
  EXPECT_THROW(c.ReadKey(), QuitRequested) << "and again on every later read";
  // Two reads have thrown by now, the one that ended ReadAll and the one just above. Neither may
  // leave a kReadKey event, so the log holds the 5 keys delivered and not 7 attempts.
  int logged = 0;
  for (const ConsoleEvent& e : c.Events()) logged += e.kind == Kind::kReadKey ? 1 : 0;
  EXPECT_EQ(logged, 5);
}

TEST(ScriptedKeys, ScreenAtQuitIsTheScreenBeforeTheExitPathDraws) {
  ScriptedConsole c;
  c.OpenGraphics();
  c.SetColor(kYellow);
  c.DrawText(13, 184, "bis hier");
  // The snapshot does not exist until a read first finds the queue empty; drawing alone never
  // makes one.
  EXPECT_FALSE(c.ScreenAtQuit().has_value());
  EXPECT_THROW(c.ReadKey(), QuitRequested);
  // The exit path draws and may even read once more.
  c.SetColor(kRed);
  // The bar spans the whole surface, columns 0..639 and rows 0..199, so the checks below can tell
  // the first snapshot from one taken again. The second failing read must keep the first, in which
  // the text still stands and pixel (0,0) is 0.
  c.FillBar(0, 0, 639, 199);
  EXPECT_THROW(c.ReadKey(), QuitRequested);
  ASSERT_TRUE(c.ScreenAtQuit().has_value());
  EXPECT_EQ(BitmapTextAt(*c.ScreenAtQuit(), 13, 184, kYellow, 8), "bis hier");
  EXPECT_EQ(c.ScreenAtQuit()->Pixel(0, 0), 0);
}

TEST(ScriptedKeys, HookRunsBeforeEachReadAndMayAddKeys) {
  ScriptedConsole c;
  c.QueueKeys("xy");
  std::vector<std::size_t> seen;
  // The hook gets the number of keys already delivered and runs before the queue is tested for
  // being empty. With x and y read it is called with 2, and the 'z' it adds is returned by that
  // same read.
  c.SetBeforeReadKey([&](std::size_t keys_read) {
    seen.push_back(keys_read);
    if (keys_read == 2) c.QueueKey('z');
  });
  EXPECT_EQ(ReadAll(c), (std::vector<int>{'x', 'y', 'z'}));
  // Four calls for three keys: the last one, with 3, comes before the read that finds nothing and
  // throws.
  EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(ScriptedClock, PausesAdvanceVirtualTimeAndAreLogged) {
  ScriptedConsole c;
  c.SoundOn(440);
  c.Pause(100);
  c.SoundOff();
  c.Pause(4000);
  c.SoundOn(200);
  c.Pause(500);
  c.SoundOff();
  // Only the pauses move the clock: 100 + 4000 + 500 = 4600. Switching the sound takes no virtual
  // time.
  EXPECT_EQ(c.NowMs(), 4600);
  // The fields are kind, time and value. A pause is stamped with the moment it begins, so the one
  // of 4000 ms carries time 100 and the event after it 4100.
  EXPECT_EQ(c.Events(), (std::vector<ConsoleEvent>{{Kind::kSoundOn, 0, 440},
                                                   {Kind::kPause, 0, 100},
                                                   {Kind::kSoundOff, 100, 0},
                                                   {Kind::kPause, 100, 4000},
                                                   {Kind::kSoundOn, 4100, 200},
                                                   {Kind::kPause, 4100, 500},
                                                   {Kind::kSoundOff, 4600, 0}}));
  // A tone lasts from its SoundOn to its SoundOff. The 4000 ms pause lies between two tones and so
  // belongs to neither.
  EXPECT_EQ(c.Tones(), (std::vector<Tone>{{440, 100}, {200, 500}}));
}

TEST(ScriptedClock, PauseHookSeesTheScreenAndTheClockAsThePauseBegins) {
  ScriptedConsole c;
  c.OpenGraphics();
  struct Seen {
    std::int64_t now_ms;
    int logged_ms;
    std::string text;
  };
  std::vector<Seen> seen;
  // The hook runs after the pause is logged but before the clock moves: the last event is the
  // pause itself, and NowMs is still its start. A failing ASSERT_FALSE leaves only the lambda,
  // which would make `seen` too short and be caught by the size check below.
  c.SetBeforePause([&] {
    ASSERT_FALSE(c.Events().empty());
    EXPECT_EQ(c.Events().back().kind, Kind::kPause);
    seen.push_back(
        {c.NowMs(), c.Events().back().value, BitmapTextAt(c.surface(), 0, 0, kYellow, 5)});
  });
  c.SetColor(kYellow);
  c.DrawText(0, 0, "Titel");
  c.Pause(1500);
  c.ClearScreen();
  c.DrawText(0, 0, "Fehlt");
  c.Pause(0);
  c.Pause(4000);
  // Clearing after the last pause shows that each text was read when its pause began; the entries
  // in `seen` must not follow the screen.
  c.ClearScreen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].now_ms, 0);
  EXPECT_EQ(seen[0].logged_ms, 1500);
  EXPECT_EQ(seen[0].text, "Titel");
  EXPECT_EQ(seen[1].now_ms, 1500) << "a pause of no length begins too";
  EXPECT_EQ(seen[1].logged_ms, 0);
  EXPECT_EQ(seen[1].text, "Fehlt");
  EXPECT_EQ(seen[2].now_ms, 1500);
  EXPECT_EQ(seen[2].logged_ms, 4000);
  EXPECT_EQ(seen[2].text, "Fehlt");
  EXPECT_EQ(c.NowMs(), 5500) << "the clock moves on after the hook";
  EXPECT_EQ(BitmapTextAt(c.surface(), 0, 0, kYellow, 5), "     ");
}

TEST(ScriptedClock, TonesThatOverlapOrNeverEnd) {
  ScriptedConsole c;
  c.SoundOff();  // silence switched off: no tone
  c.SoundOn(400);
  c.Pause(30);
  c.SoundOn(650);  // a new frequency ends the old tone
  c.Pause(500);
  // The first tone runs from 0 to 30 ms, where the new frequency cuts it off. The second has no
  // SoundOff, so it is measured up to the present clock: 530 - 30 = 500.
  EXPECT_EQ(c.Tones(), (std::vector<Tone>{{400, 30}, {650, 500}}))
      << "a tone still sounding is listed with its length so far";
}

TEST(ScriptedClock, DateRunsOnThroughMidnightAndSetDateKeepsTheTimeOfDay) {
  // 28 February 2024, 23:00.
  ScriptedConsole c({2024, 2, 28, 3}, 23LL * 3600 * 1000);
  EXPECT_EQ(c.GetSystemDate(), (SystemDate{2024, 2, 28, 3}));
  // 23 hours are 82,800,000 ms, and one more makes exactly 86,400,000, so the day must change on
  // reaching midnight and not 1 ms later. The time of day is then 00:00, which the next steps
  // build on.
  c.Pause(3600 * 1000);  // midnight: a leap day
  EXPECT_EQ(c.GetSystemDate(), (SystemDate{2024, 2, 29, 4}));

  // Set to New Year's Eve 1999 at 00:00 plus 23:59:59.9 later...
  c.SetSystemDate(1999, 12, 31);
  EXPECT_EQ(c.GetSystemDate(), (SystemDate{1999, 12, 31, 5}));
  c.AdvanceTime(24LL * 3600 * 1000 - 100);
  EXPECT_EQ(c.GetSystemDate(), (SystemDate{1999, 12, 31, 5})) << "the time of day runs on";
  c.AdvanceTime(100);
  EXPECT_EQ(c.GetSystemDate(), (SystemDate{2000, 1, 1, 6})) << "midnight advances the set date";

  // The last date the diary's header can show.
  c.SetSystemDate(2100, 12, 30);
  EXPECT_EQ(c.GetSystemDate(), (SystemDate{2100, 12, 30, 4}));  // a Thursday
  // The set must still be the last event although the date was read after it, so GetSystemDate may
  // log nothing.
  const ConsoleEvent& set = c.Events().back();
  EXPECT_EQ(set.kind, Kind::kSetSystemDate);
  // The date is packed as year * 10000 + month * 100 + day: 21,000,000 + 1200 + 30.
  EXPECT_EQ(set.value, 21001230);
  EXPECT_EQ(set.time_ms, c.NowMs());
}

TEST(ScriptedClock, WeekdaysAndAnImpossibleDate) {
  ScriptedConsole c;  // 1 January 1990, a Monday
  EXPECT_EQ(c.GetSystemDate(), (SystemDate{1990, 1, 1, 1}));
  // Weekdays count from Sunday as 0 to Saturday as 6. The order matters at the end: the last
  // entry, 1 March 1901, is the date that the refused one below must leave in place.
  const SystemDate week[] = {{1990, 1, 7, 0}, {1990, 1, 6, 6}, {2000, 2, 29, 2}, {1901, 3, 1, 5}};
  for (const SystemDate& d : week) {
    c.SetSystemDate(d.year, d.month, d.day);
    EXPECT_EQ(c.GetSystemDate(), d);
  }
  c.SetSystemDate(2001, 2, 29);  // does not exist: refused, the date stays
  EXPECT_EQ(c.GetSystemDate(), (SystemDate{1901, 3, 1, 5}));
  EXPECT_EQ(c.Events().back().value, 20010229) << "the attempt is still logged";
}

TEST(ScriptedTextScreen, WritesAtTheCursorInTheTextColour) {
  ScriptedConsole c;
  c.ClearText();
  EXPECT_EQ(c.TextRow(1), std::string(80, ' '));
  EXPECT_EQ(c.TextCursorColumn(), 1);
  EXPECT_EQ(c.TextCursorRow(), 1);
  c.SetTextColor(kTextCyan);
  // Columns and rows count from 1, while the string from TextRow counts from 0, so column 16 is
  // index 15 below. "Jahr: " fills columns 16 to 21, the year 22 to 25, and the cursor stops at
  // 26.
  c.MoveTextCursor(16, 6);
  c.WriteText("Jahr: ");
  c.SetTextColor(kTextBlack);
  c.WriteText("1994");
  EXPECT_EQ(c.TextRow(6).substr(15, 10), "Jahr: 1994");
  EXPECT_EQ(c.TextColourAt(16, 6), kTextCyan);
  // Each cell keeps the colour it was written in; a later SetTextColor affects only what is
  // written after it.
  EXPECT_EQ(c.TextColourAt(22, 6), kTextBlack);
  EXPECT_EQ(c.TextCursorColumn(), 26);
  c.WriteLineEnd();
  EXPECT_EQ(c.TextCursorColumn(), 1);
  EXPECT_EQ(c.TextCursorRow(), 7);
}

TEST(ScriptedTextScreen, PositionsOutsideTheScreenLeaveTheCursor) {
  ScriptedConsole c;
  c.ClearText();
  c.MoveTextCursor(52, 16);
  // A move is taken whole or not at all, with no clamping: {0, 5} has a valid row and {5, 0} a
  // valid column, yet neither part is applied. The first element must name std::pair, since the
  // bare braces after it give no type to deduce.
  for (auto [column, row] : {std::pair{0, 0}, {81, 1}, {1, 26}, {0, 5}, {5, 0}, {-1, 3}}) {
    c.MoveTextCursor(column, row);
    EXPECT_EQ(c.TextCursorColumn(), 52);
    EXPECT_EQ(c.TextCursorRow(), 16);
  }
  c.MoveTextCursor(80, 25);
  EXPECT_EQ(c.TextCursorColumn(), 80);
  EXPECT_EQ(c.TextCursorRow(), 25);
}

TEST(ScriptedTextScreen, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  ScriptedConsole c;
  c.ClearText();
  c.MoveTextCursor(79, 1);
  // 'a' and 'b' take columns 79 and 80, and 'c' goes on at column 1 of row 2.
  c.WriteText("abc");
  EXPECT_EQ(c.TextRow(1).substr(78), "ab");
  EXPECT_EQ(c.TextRow(2).substr(0, 1), "c");
  c.MoveTextCursor(1, 25);
  c.WriteText("last");
  // A line end on the bottom row has no row to move to, so everything moves up by one: "last" goes
  // from row 25 to 24, row 25 becomes blank and the cursor stays on it.
  c.WriteLineEnd();
  EXPECT_EQ(c.TextRow(24).substr(0, 4), "last");
  EXPECT_EQ(c.TextRow(25), std::string(80, ' '));
  EXPECT_EQ(c.TextRow(1).substr(0, 1), "c") << "row 2 moved up to row 1";
  EXPECT_EQ(c.TextCursorRow(), 25);
  // Reading outside the screen is not an error: a row gives an empty string and a colour gives -1.
  EXPECT_EQ(c.TextRow(0), "");
  EXPECT_EQ(c.TextColourAt(81, 1), -1);
}

TEST(ScriptedPrinter, BytesReachThePortUnchanged) {
  ScriptedConsole c;
  EXPECT_EQ(c.WritePrinter("x"), basics::IoResult::kFileNotOpen) << "not open yet";
  ASSERT_EQ(c.OpenPrinter(), basics::IoResult::kOk);
  EXPECT_TRUE(c.PrinterOpen());
  const std::string pcl = "\x1B(s1H \x1B(s72V          Montag\r\n\f";
  EXPECT_EQ(c.WritePrinter(pcl), basics::IoResult::kOk);
  EXPECT_EQ(c.WritePrinter(""), basics::IoResult::kOk);
  // The length is given because a string built from the bare literal would end at its zero byte
  // and lose both bytes.
  EXPECT_EQ(c.WritePrinter(std::string("\0\xFF", 2)), basics::IoResult::kOk);
  EXPECT_EQ(c.PrinterBytes(), pcl + std::string("\0\xFF", 2));
  EXPECT_EQ(c.ClosePrinter(), basics::IoResult::kOk);
  EXPECT_FALSE(c.PrinterOpen());
  EXPECT_EQ(c.WritePrinter("late"), basics::IoResult::kFileNotOpen);
  EXPECT_EQ(c.ClosePrinter(), basics::IoResult::kFileNotOpen);
}

TEST(ScriptedPrinter, WriteFailsAtTheChosenByteAndSendsNothingOfThatWrite) {
  ScriptedConsole c;
  // The offset counts from 0 over all accepted bytes, not within one write. Ten bytes, 0 to 9,
  // therefore pass in two writes before the failure.
  c.FailPrinterWriteAt(10, basics::IoResult::kDeviceError);
  ASSERT_EQ(c.OpenPrinter(), basics::IoResult::kOk);
  EXPECT_EQ(c.WritePrinter("0123456"), basics::IoResult::kOk);      // bytes 0..6
  EXPECT_EQ(c.WritePrinter("789"), basics::IoResult::kOk);          // bytes 7..9
  EXPECT_EQ(c.WritePrinter("ab"), basics::IoResult::kDeviceError);  // would carry byte 10
  EXPECT_EQ(c.PrinterBytes(), "0123456789");
  // The refused "ab" did not advance the count, so this single byte would again be byte 10 and
  // meets the same failure.
  EXPECT_EQ(c.WritePrinter("c"), basics::IoResult::kDeviceError)
      << "the port stays failed at that byte";
  EXPECT_EQ(c.PrinterBytes(), "0123456789");
  EXPECT_EQ(c.ClosePrinter(), basics::IoResult::kOk);

  ScriptedConsole first;
  first.FailPrinterWriteAt(0, basics::IoResult::kWriteFailed);
  ASSERT_EQ(first.OpenPrinter(), basics::IoResult::kOk);
  EXPECT_EQ(first.WritePrinter(""), basics::IoResult::kOk) << "an empty write carries no byte";
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x
  // escape.
  EXPECT_EQ(first.WritePrinter("\x1B"
                               "E"),
            basics::IoResult::kWriteFailed);
  EXPECT_EQ(first.PrinterBytes(), "");
}

TEST(ScriptedPrinter, OpenAndCloseCanFail) {
  ScriptedConsole c;
  c.FailPrinterOpen(basics::IoResult::kAccessDenied);
  EXPECT_EQ(c.OpenPrinter(), basics::IoResult::kAccessDenied);
  EXPECT_FALSE(c.PrinterOpen());
  // After a failed open the port counts as closed, so a write reports kFileNotOpen and not the
  // error of the open.
  EXPECT_EQ(c.WritePrinter("x"), basics::IoResult::kFileNotOpen);

  ScriptedConsole d;
  d.FailPrinterClose(basics::IoResult::kDeviceError);
  ASSERT_EQ(d.OpenPrinter(), basics::IoResult::kOk);
  EXPECT_EQ(d.WritePrinter("page"), basics::IoResult::kOk);
  // The failure concerns the close alone; bytes accepted before it stay recorded.
  EXPECT_EQ(d.ClosePrinter(), basics::IoResult::kDeviceError);
  EXPECT_EQ(d.PrinterBytes(), "page");
}

TEST(ScriptedGraphics, OpenStartsFromTheDefaultsAndCloseIsRecorded) {
  ScriptedConsole c;
  EXPECT_FALSE(c.GraphicsOpen());
  c.OpenGraphics();
  EXPECT_TRUE(c.GraphicsOpen());
  c.SetBackground(kBlue);
  c.SetColor(kRed);
  c.DrawLine(0, 0, 9, 0);
  c.MoveTo(12, 56);
  // Opening again without a close must undo all that was set up above: the line through pixel
  // (0,0), the blue background and the position (12, 56).
  c.OpenGraphics();
  EXPECT_EQ(c.surface().Pixel(0, 0), 0);
  EXPECT_EQ(c.surface().Rgb(0), 0x000000u);
  EXPECT_EQ(c.CurrentX(), 0);
  EXPECT_EQ(c.CurrentY(), 0);
  c.CloseGraphics();
  EXPECT_FALSE(c.GraphicsOpen());
  EXPECT_TRUE(c.BreakChecking());
  c.SetBreakChecking(false);
  EXPECT_FALSE(c.BreakChecking());
}

}  // namespace
}  // namespace console
