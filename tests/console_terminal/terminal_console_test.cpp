// SPDX-License-Identifier: MIT
#include <curses.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "console/speaker/speaker.h"
#include "console/terminal/curses_keys.h"
#include "console/terminal/stream_console.h"
#include "console/text_grid.h"

namespace console {
namespace {

using Clock = std::chrono::steady_clock;

TEST(TextGrid, WritesWrapsScrollsAndHidesBlackText) {
  TextGrid grid;
  grid.MoveCursor(79, 1);
  grid.Write("abcd");  // two cells left in row 1, the rest goes on in row 2
  EXPECT_EQ(grid.VisibleRow(1), std::string(78, ' ') + "ab");
  EXPECT_EQ(grid.VisibleRow(2), "cd");

  grid.MoveCursor(0, 0);  // outside: the cursor stays
  EXPECT_EQ(grid.CursorColumn(), 3);
  EXPECT_EQ(grid.CursorRow(), 2);

  grid.SetColour(0);
  grid.Write("J");
  grid.SetColour(3);
  grid.Write("1");
  EXPECT_EQ(grid.VisibleRow(2), "cd 1");  // black on black is not seen
  EXPECT_EQ(grid.At(3, 2).byte, 'J');
  EXPECT_EQ(grid.At(4, 2).colour, 3);

  // A line end on the last row moves everything up by one.
  grid.MoveCursor(1, 25);
  grid.Write("last");
  grid.LineEnd();
  EXPECT_EQ(grid.VisibleRow(24), "last");
  EXPECT_EQ(grid.VisibleRow(25), "");
  EXPECT_EQ(grid.VisibleRow(1), "cd 1");
  EXPECT_EQ(grid.CursorRow(), 25);
}

TEST(TextGrid, ReportsEachChangedRowOnce) {
  TextGrid grid;
  grid.MoveCursor(5, 3);
  grid.Write("x");
  grid.MoveCursor(5, 7);
  grid.Write("y");
  const auto changed = grid.TakeChangedRows();
  for (int row = 1; row <= TextGrid::kRows; ++row) {
    EXPECT_EQ(changed[static_cast<std::size_t>(row - 1)], row == 3 || row == 7) << row;
  }
  for (const bool row : grid.TakeChangedRows()) EXPECT_FALSE(row);
}

TEST(CursesKeys, PcKeyboardBytes) {
  using namespace keys;
  struct Case {
    int key;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {'a', {'a'}},
      {'7', {'7'}},
      {kEsc, {kEsc}},
      {'\r', {kEnter}},
      {'\n', {kEnter}},
      {KEY_ENTER, {kEnter}},
      {KEY_BACKSPACE, {kBackspace}},
      {127, {kBackspace}},
      {kCtrlBreak, {kCtrlBreak}},
      {KEY_F(1), {kExtended, kF1}},
      {KEY_F(10), {kExtended, kF10}},
      {KEY_F(11), {kExtended, kF11}},
      {KEY_F(12), {kExtended, kF12}},
      {KEY_F(15), {kExtended, kShiftF1 + 2}},  // Shift+F3
      {KEY_F(51), {kExtended, kAltF3}},
      {KEY_HOME, {kExtended, kHome}},
      {KEY_END, {kExtended, kEnd}},
      {KEY_UP, {kExtended, kUp}},
      {KEY_DOWN, {kExtended, kDown}},
      {KEY_LEFT, {kExtended, kLeft}},
      {KEY_RIGHT, {kExtended, kRight}},
      {KEY_IC, {kExtended, kInsert}},
      {KEY_DC, {kExtended, kDelete}},
      {KEY_NPAGE, {kExtended, kPageDown}},
      {KEY_PPAGE, {kExtended, kPageUp}},
      {KEY_F(13), {kExtended, kShiftF1}},
      {KEY_F(22), {kExtended, kShiftF10}},
      {KEY_SPREVIOUS, {kExtended, kPageUp}},  // Shift gives the same codes
      {KEY_SNEXT, {kExtended, kPageDown}},
      {KEY_SHOME, {kExtended, kHome}},
      {KEY_SDC, {kExtended, kDelete}},
      {KEY_RESIZE, {}},
      {KEY_MOUSE, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(PcKeyBytes(c.key), c.bytes) << c.key;
}

TEST(CursesKeys, TypedCharactersBecomeCodePage437AndEscFKeysAlt) {
  using namespace keys;
  // What wget_wch gives for typed text: UTF-8 decoded by the terminal's locale.
  EXPECT_EQ(PcKeyBytesOfCharacter(U'a'), (std::vector<std::uint8_t>{'a'}));
  EXPECT_EQ(PcKeyBytesOfCharacter(U'\r'), (std::vector<std::uint8_t>{kEnter}));
  EXPECT_EQ(PcKeyBytesOfCharacter(U'\u00E4'), (std::vector<std::uint8_t>{0x84}));  // a umlaut
  EXPECT_EQ(PcKeyBytesOfCharacter(U'\u00DF'), (std::vector<std::uint8_t>{0xE1}));  // sharp s
  EXPECT_EQ(PcKeyBytesOfCharacter(U'\u00D6'), (std::vector<std::uint8_t>{0x99}));
  EXPECT_TRUE(PcKeyBytesOfCharacter(U'\u20AC').empty());  // the euro sign: not on the PC
  // Esc and a function key: the terminal's Alt with it.
  EXPECT_EQ(PcAltKeyBytes(KEY_F(3)), (std::vector<std::uint8_t>{kExtended, kAltF3}));
  EXPECT_EQ(PcAltKeyBytes(KEY_F(12)), (std::vector<std::uint8_t>{kExtended, kAltF12}));
  EXPECT_TRUE(PcAltKeyBytes(KEY_UP).empty());
  EXPECT_TRUE(PcAltKeyBytes('x').empty());
}

// A stream console on two pipes: the test writes the keys and reads the lines.
class StreamConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(keys_), 0);
    ASSERT_EQ(::pipe(lines_), 0);
    console_ = MakeStreamConsole(keys_[0], lines_[1], nullptr);
  }
  void TearDown() override {
    console_.reset();
    for (const int fd : {keys_[0], keys_[1], lines_[0], lines_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(::write(keys_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void EndInput() {
    ::close(keys_[1]);
    keys_[1] = -1;
  }
  // Ends the console and returns everything it wrote.
  std::string Output() {
    console_.reset();
    ::close(lines_[1]);
    lines_[1] = -1;
    std::string out;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(lines_[0], buffer, sizeof buffer)) > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

  int keys_[2] = {-1, -1};
  int lines_[2] = {-1, -1};
  std::unique_ptr<TextConsole> console_;
};

TEST_F(StreamConsoleTest, KeysAreTheInputsBytesAndItsEndIsAQuit) {
  Type(std::string("c\0\x3b\xff", 4));
  EndInput();
  EXPECT_EQ(console_->ReadKey(), 'c');
  EXPECT_EQ(console_->ReadKey(), 0);
  EXPECT_EQ(console_->ReadKey(), 0x3b);
  EXPECT_EQ(console_->ReadKey(), 0xff);
  EXPECT_THROW(console_->ReadKey(), QuitRequested);
}

TEST_F(StreamConsoleTest, RowsGoOutAsLinesOnceTheyAreDone) {
  // As zefra writes: a row with a line end, a row overwritten in place, then a clear.
  console_->MoveTextCursor(20, 14);
  console_->WriteText("Ziellaufwerk :");
  console_->WriteLineEnd();
  console_->MoveTextCursor(20, 16);
  console_->WriteText("Jahr : JJJJ");
  console_->WriteLineEnd();
  console_->MoveTextCursor(35, 14);
  console_->WriteText("C");
  console_->WriteLineEnd();
  console_->SetTextColor(0);
  console_->MoveTextCursor(27, 16);
  console_->WriteText("J");
  console_->SetTextColor(3);
  console_->MoveTextCursor(27, 16);
  console_->WriteText("1");
  console_->MoveTextCursor(28, 16);
  console_->WriteText("9");
  console_->ClearText();
  console_->MoveTextCursor(20, 12);
  console_->WriteText("fertig \x84");  // code page 437: a with diaeresis
  EXPECT_EQ(Output(),
            "Ziellaufwerk :\n"
            "Jahr : JJJJ\n"
            "Ziellaufwerk : C\n"
            "Jahr : 19JJ\n"
            "fertig \xc3\xa4\n");
}

TEST_F(StreamConsoleTest, PauseWaitsItsTime) {
  const auto start = Clock::now();
  console_->Pause(60);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(60));
}

TEST_F(StreamConsoleTest, QuitSignalsEndWaitsFromAnyThread) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    console_.reset();
    console_ = MakeStreamConsole(keys_[0], lines_[1], nullptr);
    // Sent from another thread, as it may land on the sound thread: the wait still ends.
    std::thread sender([signal] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      ::raise(signal);
    });
    const auto start = Clock::now();
    EXPECT_THROW(console_->Pause(10000), QuitRequested);
    sender.join();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    // The request stands: the next wait ends at once too.
    EXPECT_THROW(console_->ReadKey(), QuitRequested);
  }
}

TEST_F(StreamConsoleTest, CtrlCEndsAKeyWaitAndTheOldHandlerComesBack) {
  std::thread sender([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ::raise(SIGINT);
  });
  EXPECT_THROW(console_->ReadKey(), QuitRequested);
  sender.join();
  console_.reset();
  struct sigaction now {};
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace console
