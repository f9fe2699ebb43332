// SPDX-License-Identifier: MIT
#include "console/terminal/screen_console.h"

#include <curses.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "basics/code_page_437.h"
#include "console/quit_signals.h"
#include "console/speaker/speaker.h"
#include "console/terminal/curses_keys.h"
#include "console/text_grid.h"

namespace console {
namespace {

// The PC's eight base colours in curses numbering; 8 to 15 are the bright forms (bold).
constexpr std::array<short, 8> kCursesColours = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                 COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                 COLOR_YELLOW, COLOR_WHITE};
constexpr int kEscDelayMs = 25;

class ScreenConsole final : public TextConsole {
 public:
  ScreenConsole(std::unique_ptr<QuitSignals> signals, SCREEN* screen,
                std::unique_ptr<Speaker> speaker)
      : signals_(std::move(signals)), screen_(screen), speaker_(std::move(speaker)) {
    cbreak();  // Ctrl+C stays a signal: Ctrl+Break
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(kEscDelayMs);
    colours_ = has_colors();
    if (colours_) {
      start_color();
      for (short i = 0; i < 8; ++i)
        init_pair(static_cast<short>(i + 1), kCursesColours[i], COLOR_BLACK);
      bkgdset(static_cast<chtype>(COLOR_PAIR(8)));
    }
    Render();
  }

  ~ScreenConsole() override {
    if (speaker_) speaker_->Off();
    endwin();
    delscreen(screen_);
    PrintLastScreen();
  }
  ScreenConsole(const ScreenConsole&) = delete;
  ScreenConsole& operator=(const ScreenConsole&) = delete;

  std::uint8_t ReadKey() override {
    if (!pending_.empty()) return TakePending();
    for (;;) {
      Render();
      const int key = wgetch(stdscr);
      if (signals_->Requested()) throw QuitRequested{};
      if (key == ERR) {
        if (WaitForInput(*signals_, STDIN_FILENO, -1) == WaitResult::kQuit) throw QuitRequested{};
        continue;
      }
      for (const std::uint8_t byte : PcKeyBytes(key)) pending_.push_back(byte);
      if (!pending_.empty()) return TakePending();
    }
  }

  void SoundOn(int frequency_hz) override {
    if (speaker_ && speaker_->HasDevice()) {
      speaker_->On(frequency_hz);
    } else {
      beep();  // the terminal bell stands in for the speaker
    }
  }
  void SoundOff() override {
    if (speaker_) speaker_->Off();
  }
  void Pause(int duration_ms) override {
    Render();
    PauseUnlessQuit(*signals_, duration_ms);
  }

  void ClearText() override {
    grid_.Clear();
    Render();
  }
  void MoveTextCursor(int column, int row) override {
    grid_.MoveCursor(column, row);
    Render();
  }
  void WriteText(std::string_view bytes) override {
    grid_.Write(bytes);
    Render();
  }
  void WriteLineEnd() override {
    grid_.LineEnd();
    Render();
  }
  void SetTextColor(int colour) override { grid_.SetColour(colour); }

 private:
  std::uint8_t TakePending() {
    const std::uint8_t byte = pending_.front();
    pending_.pop_front();
    return byte;
  }

  chtype CellGlyph(const TextGrid::Cell& cell) const {
    // Only ASCII is drawn as itself: the narrow curses library cannot show the rest of code
    // page 437, and zefra writes nothing else.
    chtype glyph = (cell.byte >= 32 && cell.byte < 127) ? cell.byte : '?';
    if (!colours_) return cell.colour == 0 ? ' ' : glyph;
    glyph |= static_cast<chtype>(COLOR_PAIR((cell.colour & 7) + 1));
    if (cell.colour >= 8) glyph |= A_BOLD;
    return glyph;
  }

  // Draws the grid into the part of the terminal that holds it and puts the cursor in place.
  void Render() {
    const int rows = std::min(LINES, TextGrid::kRows);
    const int columns = std::min(COLS, TextGrid::kColumns);
    for (int row = 1; row <= rows; ++row) {
      for (int column = 1; column <= columns; ++column) {
        mvaddch(row - 1, column - 1, CellGlyph(grid_.At(column, row)));
      }
    }
    move(std::min(grid_.CursorRow(), rows) - 1, std::min(grid_.CursorColumn(), columns) - 1);
    refresh();
  }

  // After endwin the terminal shows its own screen again: the rows that held text, from the
  // first to the last, go there as lines.
  void PrintLastScreen() const {
    int first = 0;
    int last = 0;
    for (int row = 1; row <= TextGrid::kRows; ++row) {
      if (grid_.VisibleRow(row).empty()) continue;
      if (first == 0) first = row;
      last = row;
    }
    if (first == 0) return;
    std::string text;
    for (int row = first; row <= last; ++row)
      text += basics::Cp437ToUtf8(grid_.VisibleRow(row)) + "\n";
    std::fflush(stdout);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  }

  std::unique_ptr<QuitSignals> signals_;
  SCREEN* screen_;
  std::unique_ptr<Speaker> speaker_;
  TextGrid grid_;
  std::deque<std::uint8_t> pending_;
  bool colours_ = false;
};

}  // namespace

std::unique_ptr<TextConsole> MakeScreenConsole(std::unique_ptr<Speaker>& speaker) {
  // The quit handlers come first: curses leaves alone the handlers it finds in place.
  auto signals = std::make_unique<QuitSignals>();
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return nullptr;
  set_term(screen);
  // A terminal that cannot place the cursor (TERM=dumb) cannot be the PC screen.
  const char* cursor_address = tigetstr(const_cast<char*>("cup"));
  if (cursor_address == nullptr || cursor_address == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(screen);
    return nullptr;
  }
  return std::make_unique<ScreenConsole>(std::move(signals), screen, std::move(speaker));
}

}  // namespace console
