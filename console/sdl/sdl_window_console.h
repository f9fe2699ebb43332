// SPDX-License-Identifier: MIT
#pragma once
// The window console's class, for MakeWindowConsole and for the test of the real window. The
// window opens at the first drawing operation; the picture is presented only while the program
// waits (ReadKey, Pause) and only when it changed; waiting blocks on the event queue.

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basics/translation.h"
#include "console/offset_clock.h"
#include "console/picture/picture_scaling.h"
#include "console/printer/printer.h"
#include "console/quit_signals.h"
#include "console/sdl/display_loss_watch.h"
#include "console/sdl/keyboard_map.h"
#include "console/sdl/picture_presenter.h"
#include "console/sdl/window_console.h"
#include "console/speaker/speaker.h"
#include "console/wake_work.h"

namespace console {

class SdlWindowConsole final : public WindowConsole {
 public:
  // `print_command`: the configuration's, empty for none.
  SdlWindowConsole(const std::filesystem::path& drives_folder,
                   std::vector<std::string> print_command = {});
  ~SdlWindowConsole() override;
  SdlWindowConsole(const SdlWindowConsole&) = delete;
  SdlWindowConsole& operator=(const SdlWindowConsole&) = delete;

  std::uint8_t ReadKey() override;
  void SoundOn(int frequency_hz) override;
  void SoundOff() override;
  void Pause(int duration_ms) override;

  // The diary's text screen is the terminal it was started from: lines on standard output.
  void ClearText() override {}
  void MoveTextCursor(int /*column*/, int /*row*/) override {}
  void WriteText(std::string_view bytes) override;
  void WriteLineEnd() override;
  void SetTextColor(int /*colour*/) override {}

  void SetBreakChecking(bool enabled) override { break_checking_ = enabled; }
  SystemDate GetSystemDate() override { return clock_.Get(); }
  void SetSystemDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) override {
    clock_.Set(year, month, day);
  }
  basics::IoResult OpenPrinter() override { return printer_.Open(); }
  basics::IoResult WritePrinter(std::string_view bytes) override { return printer_.Write(bytes); }
  basics::IoResult ClosePrinter() override { return printer_.Close(); }
  void BeginPrintJob() override { printer_.BeginJob(); }
  basics::IoResult EndPrintJob() override { return printer_.EndJob(); }
  void WakeOnReadable(int fd, std::function<void()> work) override;

  // Also true when the first drawing operation found no display to open the window on.
  bool DisplayLost() const override { return !no_window_.empty() || DisplayLossWatch::Lost(); }
  std::string DisplayLoss() const override {
    return !no_window_.empty() ? basics::Fill(basics::Tr("no screen: {1}"), {no_window_})
                               : DisplayLossWatch::Reason();
  }
  void ShowMessageBox(const std::string& title, const std::string& text) override;
  void TellPrintFailuresTo(std::function<void(std::string_view line)> listener) override {
    printer_.TellFailuresTo(std::move(listener));
  }
  // A box beside the window, which keeps showing the diary's screen meanwhile.
  void ShowNotice(std::string_view title, std::string_view text) override;

  // Opens the window now instead of at the first drawing operation; false, and `reason`, when
  // no display shows one.
  bool OpenWindow(std::string& reason);

  // The window, once the first drawing operation opened it; for tests.
  SDL_Window* Window() const { return window_; }
  // Whether full screen is on, through the window manager or by the console's own sizing.
  bool Fullscreen() const;

 protected:
  void BeforeDrawing() override;
  void OnCloseGraphics() override { CloseWindow(); }

 private:
  struct PendingAlt {
    KeyPress press;
    SDL_Keycode key;
  };

  void CloseWindow();
  void Present();
  // Waits for events, a quit signal or `timeout_ms`, and for `input_fd` to become readable.
  void WaitForEvents(int timeout_ms, int input_fd = -1);
  // `timeout_ms` (-1: none) shortened to the moment a size change of the window settles.
  int UntilResizeSettles(int timeout_ms) const;
  void HandleEvent(const SDL_Event& event);
  void OnKeyDown(const SDL_KeyboardEvent& key);
  void OnText(const char* utf8);
  void Deliver(const KeyPress& press);
  void FlushPendingAlt();
  void ThrowIfQuitRequested();
  bool QuitRequestedWhilePrinting();
  void ToggleFullscreen();
  void SaveScreenshot();

  std::filesystem::path drives_folder_;
  std::unique_ptr<Speaker> speaker_;
  std::unique_ptr<QuitSignals> quit_signals_;
  std::unique_ptr<DisplayLossWatch> loss_watch_;
  // Why the window could not open at the first drawing operation; empty while it did or was
  // not tried. From then on nothing is shown and every wait ends with a quit request.
  std::string no_window_;
  OffsetClock clock_;
  Printer printer_;
  std::uint32_t wake_event_ = 0;
  bool events_ready_ = false;
  bool video_ready_ = false;

  SDL_Window* window_ = nullptr;
  std::unique_ptr<PicturePresenter> presenter_;
  bool picture_stale_ = true;  // the window system needs the whole picture again
  // Set at a change of the window's size and moved on by each further one: until it passes the
  // picture waits, so that a window manager resizing in steps gets one picture, for the last
  // size. Unset while nothing changes, and then no wait has a time-out of its own.
  std::optional<std::chrono::steady_clock::time_point> resize_settles_at_;
  // Where the window was before the console made it as large as the screen itself (no window
  // manager does it): full screen is on while this is set.
  std::optional<SDL_Rect> own_fullscreen_from_;

  WakeWork wake_work_;

  std::deque<std::uint8_t> keys_;
  bool quit_pending_ = false;
  bool break_checking_ = true;
  bool suppress_text_ = false;
  bool refused_characters_ = false;  // text came that code page 437 cannot hold
  std::optional<PendingAlt> pending_alt_;
};

}  // namespace console
