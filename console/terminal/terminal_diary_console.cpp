// SPDX-License-Identifier: MIT
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "console/terminal/terminal_diary_console.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "basics/code_page_437.h"
#include "basics/translation.h"
#include "console/cell_picture.h"
#include "console/key_wait_sounds.h"
#include "console/offset_clock.h"
#include "console/picture/screenshot.h"
#include "console/printer/printer.h"
#include "console/quit_signals.h"
#include "console/speaker/speaker.h"
#include "console/terminal/cell_screen.h"
#include "console/terminal/crash_restore.h"
#include "console/terminal/curses_keys.h"
#include "console/terminal/notice_lines.h"
#include "console/terminal/terminal_check.h"
#include "console/wake_work.h"

namespace console {
namespace {

constexpr int kEscDelayMs = 25;

// SIGWINCH through a pipe of its own, so that a wait in poll() wakes for it. Put in place before
// curses starts, which then leaves the signal to it.
int g_resize_pipe[2] = {-1, -1};
extern "C" void OnResize(int /*signal*/) {
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_resize_pipe[1], &byte, 1);
  errno = saved_errno;
}

void EmptyPipe(int fd) {
  char bytes[64];
  while (::read(fd, bytes, sizeof bytes) > 0) {
  }
}

class TerminalDiaryConsole final : public ProgramConsole {
 public:
  TerminalDiaryConsole(const std::filesystem::path& drives_folder,
                       std::vector<std::string> print_command)
      : drives_folder_(drives_folder),
        printer_(
            drives_folder / "LPT1",
            [this] { return quit_signals_ != nullptr && quit_signals_->TakeRequest(); },
            std::move(print_command)) {
    // The quit handlers and the resize pipe come before curses, which leaves alone the
    // handlers it finds in place.
    quit_signals_ = std::make_unique<QuitSignals>();
    if (::pipe2(g_resize_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
      struct sigaction action {};
      action.sa_handler = OnResize;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      ::sigaction(SIGWINCH, &action, &previous_winch_);
    }
    speaker_ = std::make_unique<Speaker>();
  }

  ~TerminalDiaryConsole() override {
    if (speaker_) speaker_->Off();
    EndScreen();
    ::sigaction(SIGWINCH, &previous_winch_, nullptr);
    for (int& fd : g_resize_pipe) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }
  TerminalDiaryConsole(const TerminalDiaryConsole&) = delete;
  TerminalDiaryConsole& operator=(const TerminalDiaryConsole&) = delete;

  // --- graphics: into the picture (F12's PNG) and into the cells the terminal shows ---
  void OpenGraphics() override {
    SurfaceConsole::OpenGraphics();
    cells_ = CellPicture{};
  }
  void ClearScreen() override {
    SurfaceConsole::ClearScreen();
    cells_.Clear();
  }
  void SetBackground(int colour) override {
    SurfaceConsole::SetBackground(colour);
    cells_.SetBackground(colour);
  }
  void SetColor(int colour) override {
    SurfaceConsole::SetColor(colour);
    cells_.SetColor(colour);
  }
  void SetLineStyle(LineStyle style) override {
    SurfaceConsole::SetLineStyle(style);
    cells_.SetLineStyle(style);
  }
  void DrawLine(int x1, int y1, int x2, int y2) override {
    SurfaceConsole::DrawLine(x1, y1, x2, y2);
    cells_.DrawLine(x1, y1, x2, y2);
  }
  void DrawRectangle(int x1, int y1, int x2, int y2) override {
    SurfaceConsole::DrawRectangle(x1, y1, x2, y2);
    cells_.DrawRectangle(x1, y1, x2, y2);
  }
  void SetFill(FillPattern pattern, int colour) override {
    SurfaceConsole::SetFill(pattern, colour);
    cells_.SetFill(pattern, colour);
  }
  void FillBar(int x1, int y1, int x2, int y2) override {
    SurfaceConsole::FillBar(x1, y1, x2, y2);
    cells_.FillBar(x1, y1, x2, y2);
  }
  void SetTextStyle(Font font, TextDirection direction, int size) override {
    SurfaceConsole::SetTextStyle(font, direction, size);
    cells_.SetTextStyle(font, direction, size);
  }
  void DrawText(int x, int y, std::string_view bytes) override {
    SurfaceConsole::DrawText(x, y, bytes);
    cells_.DrawText(x, y, bytes);
  }

  // --- keys, speaker, pauses ---
  std::uint8_t ReadKey() override {
    BeforeDrawing();  // keys come from the terminal's screen
    using Clock = std::chrono::steady_clock;
    const auto speaker_rest = Clock::now() + kSpeakerRestAfter;
    for (;;) {
      ThrowIfQuitRequested();
      if (refused_characters_) {
        refused_characters_ = false;
        SoundRefusal(*this);
      }
      if (!keys_.empty()) {
        const std::uint8_t byte = keys_.front();
        keys_.pop_front();
        return byte;
      }
      Show();
      if (TakeTypedKeys()) continue;
      if (wake_work_.RunIfReadable()) continue;  // it took its time: keys and quits first
      int timeout_ms = -1;
      if (speaker_->Streaming()) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(speaker_rest - Clock::now()).count();
        if (left <= 0) {
          speaker_->Rest();
        } else {
          timeout_ms = static_cast<int>(left);
        }
      }
      Wait(timeout_ms, true);
    }
  }

  void WakeOnReadable(int fd, std::function<void()> work) override {
    wake_work_.Set(fd, std::move(work));
  }

  void SoundOn(int frequency_hz) override {
    if (speaker_->HasDevice()) {
      speaker_->On(frequency_hz);
    } else if (screen_ != nullptr && frequency_hz > 0) {
      beep();  // the terminal's bell stands in for the speaker
    }
  }
  void SoundOff() override { speaker_->Off(); }

  void Pause(int duration_ms) override {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(duration_ms);
    for (;;) {
      ThrowIfQuitRequested();
      Show();
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return;
      Wait(static_cast<int>(left), false);  // keys typed meanwhile wait in the terminal
    }
  }

  // --- the text screen: lines on standard output once the terminal is given back ---
  void ClearText() override {}
  void MoveTextCursor(int /*column*/, int /*row*/) override {}
  void WriteText(std::string_view bytes) override {
    held_text_ += basics::Cp437ToUtf8(bytes);
    if (screen_ == nullptr) PutOutHeldText();
  }
  void WriteLineEnd() override {
    held_text_ += '\n';
    if (screen_ == nullptr) PutOutHeldText();
  }
  void SetTextColor(int /*colour*/) override {}

  // --- break switch, date, printer ---
  void SetBreakChecking(bool enabled) override {
    break_checking_ = enabled;
    if (screen_ != nullptr) ApplyBreakChecking();
  }
  SystemDate GetSystemDate() override { return clock_.Get(); }
  void SetSystemDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) override {
    clock_.Set(year, month, day);
  }
  basics::IoResult OpenPrinter() override { return printer_.Open(); }
  basics::IoResult WritePrinter(std::string_view bytes) override { return printer_.Write(bytes); }
  basics::IoResult ClosePrinter() override { return printer_.Close(); }
  void BeginPrintJob() override { printer_.BeginJob(); }
  basics::IoResult EndPrintJob() override { return printer_.EndJob(); }

  // --- the program's console ---
  // A terminal that hangs up sends SIGHUP: that is a quit request, not a lost screen.
  bool DisplayLost() const override { return false; }
  std::string DisplayLoss() const override { return {}; }
  void ShowMessageBox(const std::string& /*title*/, const std::string& /*text*/) override {
    EndScreen();
    quit_signals_.reset();  // from here on a quit signal ends the process
  }
  bool HoldsMessagesUntilClosed() const override { return true; }
  // A framed box of cells over the day screen; any key closes it (and does nothing else), then
  // the day screen is drawn again whole.
  void ShowNotice(std::string_view title, std::string_view text) override {
    StartScreen();
    if (screen_ == nullptr || !cell_screen_) return;  // its lines reach standard error at the end
    TakeTypedKeys();                                  // keys typed before the box stay the diary's
    const std::u32string shown_title = DecodeUtf8(title);
    for (bool closed = false; !closed;) {
      // The day screen under it, whole after a resize, then the box in the middle again.
      Show();
      cell_screen_->DrawNotice(shown_title, WrapNoticeText(text, CellScreen::NoticeWidth(COLS)),
                               DecodeUtf8(basics::Tr("Press any key to go on")));
      ThrowIfQuitRequested();
      std::array<pollfd, 3> fds = {
          pollfd{quit_signals_ != nullptr ? quit_signals_->WakeFd() : -1, POLLIN, 0},
          pollfd{g_resize_pipe[0], POLLIN, 0},
          pollfd{STDIN_FILENO, POLLIN, 0},
      };
      if (::poll(fds.data(), fds.size(), -1) <= 0) continue;
      if (fds[1].revents != 0) {
        EmptyPipe(g_resize_pipe[0]);
        Resized();
      }
      if ((fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (fds[2].revents & POLLIN) == 0)
        quit_pending_ = true;
      wint_t key = 0;
      for (int kind = wget_wch(stdscr, &key); kind != ERR; kind = wget_wch(stdscr, &key)) {
        if (kind == KEY_CODE_YES && key == KEY_RESIZE) {
          Resized();
          continue;
        }
        if (kind != KEY_CODE_YES && key == 3 && break_checking_) quit_pending_ = true;
        closed = true;
        break;  // the keys after it are the diary's
      }
    }
    Show();
  }
  void TellPrintFailuresTo(std::function<void(std::string_view line)> listener) override {
    printer_.TellFailuresTo(std::move(listener));
  }

 protected:
  void BeforeDrawing() override { StartScreen(); }
  void OnCloseGraphics() override { EndScreen(); }

 private:
  void StartScreen() {
    if (screen_ != nullptr || screen_ended_) return;
    std::setlocale(LC_CTYPE, "");
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
      screen_ended_ = true;  // checked before: only a terminal that went away gets here
      return;
    }
    set_term(screen_);
    crash_restore_.emplace();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(kEscDelayMs);
    ApplyBreakChecking();
    cell_screen_.emplace();
  }

  void EndScreen() {
    if (screen_ == nullptr) return;
    curs_set(1);
    endwin();
    crash_restore_.reset();
    delscreen(screen_);
    screen_ = nullptr;
    screen_ended_ = true;
    cell_screen_.reset();
    PutOutHeldText();
  }

  // Break checking on: Ctrl+C is SIGINT, a quit request. Off: the terminal gives the byte 3 to
  // ReadKey, as the diary wants it (and Ctrl+S, Ctrl+Q, Ctrl+Z as their bytes too).
  void ApplyBreakChecking() {
    if (break_checking_) {
      noraw();
      cbreak();
    } else {
      raw();
    }
  }

  void PutOutHeldText() {
    if (held_text_.empty()) return;
    std::fflush(stdout);
    std::fwrite(held_text_.data(), 1, held_text_.size(), stdout);
    std::fflush(stdout);
    held_text_.clear();
  }

  void Show() {
    if (screen_ != nullptr && cell_screen_) cell_screen_->Draw(cells_);
  }

  void ThrowIfQuitRequested() {
    if (quit_signals_ != nullptr && quit_signals_->TakeRequest()) quit_pending_ = true;
    if (quit_pending_) {
      quit_pending_ = false;
      throw QuitRequested{};
    }
  }

  // Takes what the terminal typed, without waiting; true when bytes for ReadKey came.
  bool TakeTypedKeys() {
    if (screen_ == nullptr) return false;
    const std::size_t before = keys_.size();
    wint_t key = 0;
    for (;;) {
      const int kind = wget_wch(stdscr, &key);
      if (kind == ERR) break;
      if (kind == KEY_CODE_YES) {
        TakeKeyCode(static_cast<int>(key));
        continue;
      }
      if (key == 27) {
        // An Esc with a function key right behind it is how terminals send Alt with it.
        wint_t next = 0;
        const int next_kind = wget_wch(stdscr, &next);
        if (next_kind == KEY_CODE_YES && !PcAltKeyBytes(static_cast<int>(next)).empty()) {
          for (const auto byte : PcAltKeyBytes(static_cast<int>(next))) keys_.push_back(byte);
          continue;
        }
        keys_.push_back(27);
        if (next_kind == KEY_CODE_YES) {
          TakeKeyCode(static_cast<int>(next));
        } else if (next_kind != ERR) {
          TakeCharacter(static_cast<char32_t>(next));
        }
        continue;
      }
      TakeCharacter(static_cast<char32_t>(key));
    }
    return keys_.size() > before;
  }

  void TakeKeyCode(int key) {
    if (key == KEY_RESIZE) {
      Resized();
      return;
    }
    if (key == KEY_F(12)) {  // PrintScreen has no terminal key
      SaveScreenshot(drives_folder_, surface());
      return;
    }
    for (const auto byte : PcKeyBytes(key)) keys_.push_back(byte);
  }

  void TakeCharacter(char32_t character) {
    if (character == 3 && break_checking_) {
      quit_pending_ = true;
      return;
    }
    const auto bytes = PcKeyBytesOfCharacter(character);
    if (bytes.empty() && character >= 128) refused_characters_ = true;
    for (const auto byte : bytes) keys_.push_back(byte);
  }

  void Resized() {
    struct winsize size {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
      resize_term(size.ws_row, size.ws_col);
    if (cell_screen_) cell_screen_->Resized();
  }

  // Waits for a quit request, a resize, `timeout_ms` (-1: none) or, with `for_keys`, a key or
  // the wake work's descriptor (not within the work); nothing else wakes it. A terminal that
  // hung up without bytes left is a quit request.
  void Wait(int timeout_ms, bool for_keys) {
    std::array<pollfd, 4> fds = {
        pollfd{quit_signals_ != nullptr ? quit_signals_->WakeFd() : -1, POLLIN, 0},
        pollfd{g_resize_pipe[0], POLLIN, 0},
        pollfd{for_keys && screen_ != nullptr ? STDIN_FILENO : -1, POLLIN, 0},
        pollfd{for_keys ? wake_work_.Watched() : -1, POLLIN, 0},
    };
    const int ready = ::poll(fds.data(), fds.size(), timeout_ms);
    if (ready <= 0) return;  // the time is up, or a signal came: the caller looks again
    if (fds[1].revents != 0) {
      EmptyPipe(g_resize_pipe[0]);
      Resized();
    }
    if ((fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (fds[2].revents & POLLIN) == 0)
      quit_pending_ = true;
  }

  std::filesystem::path drives_folder_;
  std::unique_ptr<QuitSignals> quit_signals_;
  std::unique_ptr<Speaker> speaker_;
  OffsetClock clock_;
  Printer printer_;
  struct sigaction previous_winch_ {};

  SCREEN* screen_ = nullptr;
  bool screen_ended_ = false;  // given back: not taken again
  std::optional<CrashRestore> crash_restore_;
  std::optional<CellScreen> cell_screen_;
  CellPicture cells_;

  std::deque<std::uint8_t> keys_;
  std::string held_text_;
  bool quit_pending_ = false;
  bool break_checking_ = true;
  bool refused_characters_ = false;
  WakeWork wake_work_;  // the diary's descriptor, watched while ReadKey waits
};

}  // namespace

std::unique_ptr<ProgramConsole> OpenTerminalDiaryConsole(const std::filesystem::path& drives_folder,
                                                         std::string& reason,
                                                         std::vector<std::string> print_command) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    reason = basics::Tr("standard input and output are no terminal");
    return nullptr;
  }
  if (!TerminalPlacesCursor(reason)) return nullptr;
  return std::make_unique<TerminalDiaryConsole>(drives_folder, std::move(print_command));
}

}  // namespace console
