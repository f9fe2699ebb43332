// SPDX-License-Identifier: MIT
#include "console/sdl/sdl_window_console.h"

#include <poll.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "basics/code_page_437.h"
#include "basics/translation.h"
#include "console/key_wait_sounds.h"
#include "console/picture/screenshot.h"
#include "console/sdl/message_box.h"
#include "console/sdl/window_icon.h"
#include "console/sdl/window_manager_check.h"
#include "console/sdl/window_presenter.h"
#include "console/sdl/x11_band_presenter.h"

namespace console {
namespace {

constexpr const char* kWindowTitle = "Diarix";
// A held key stops piling up once this many bytes wait, as the BIOS buffer of 15 keys did; keys
// pressed one by one are always kept.
constexpr std::size_t kRepeatLimitBytes = 16;
// How long the window's size must stay the same before the picture is drawn for it. A window
// manager's steps of one resize (an animation, a drag) come closer together than this; a person
// hardly sees the wait.
constexpr auto kResizeSettle = std::chrono::milliseconds(80);

// Wayland's socket lies in XDG_RUNTIME_DIR unless WAYLAND_DISPLAY is a path. Without either
// the attempt cannot succeed and its library would only add its own complaint to the diary's.
bool WaylandReachable() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return (runtime != nullptr && *runtime != '\0') || (display != nullptr && display[0] == '/');
}

// SDL's reason on one line of the diary's message.
std::string OneLine(const char* sdl_reason) {
  std::string line = sdl_reason != nullptr ? sdl_reason : "";
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

// Why no window could be had, in the user's language. SDL's own reason is English and, when it
// tries the window systems by itself, names only the first it tried ("x11 not available"), so
// then the reason is the display variables it looked at. SDL's text is kept where only it knows:
// a driver the user named, or a window system that answered but gave no window.
std::string NoDisplayReason(const char* sdl_reason) {
  const std::string sdl = OneLine(sdl_reason);
  if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver != nullptr && *driver != '\0') {
    return sdl.empty()
               ? basics::Fill(basics::Tr("SDL's video driver {1} gave no display"), {driver})
               : basics::Fill(basics::Tr("SDL's video driver {1} gave no display: {2}"),
                              {driver, sdl});
  }
  const char* x_display = std::getenv("DISPLAY");
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  const bool x_named = x_display != nullptr && *x_display != '\0';
  const bool wayland_named = wayland_display != nullptr && *wayland_display != '\0';
  if (!x_named && !wayland_named) return basics::Tr("neither DISPLAY nor WAYLAND_DISPLAY is set");
  std::string line = basics::Tr("no window system answers");
  line += " (";
  line += x_named ? std::string("DISPLAY=") + x_display
                  : basics::Fill(basics::Tr("{1} not set"), {"DISPLAY"});
  line += ", ";
  line += wayland_named ? std::string("WAYLAND_DISPLAY=") + wayland_display
                        : basics::Fill(basics::Tr("{1} not set"), {"WAYLAND_DISPLAY"});
  return line + ")";
}

// A window system that answered but gave no window or no picture for it: SDL's reason.
std::string NoWindowReason(const char* sdl_reason) {
  const std::string sdl = OneLine(sdl_reason);
  return sdl.empty() ? basics::Tr("no window")
                     : basics::Fill(basics::Tr("the window system gave no window: {1}"), {sdl});
}

}  // namespace

SdlWindowConsole::SdlWindowConsole(const std::filesystem::path& drives_folder,
                                   std::vector<std::string> print_command)
    : drives_folder_(drives_folder),
      printer_(
          drives_folder / "LPT1", [this] { return QuitRequestedWhilePrinting(); },
          std::move(print_command)) {
  // Quit signals are ours (SIGHUP too, which SDL leaves alone); vsync only adds input lag; a
  // diary has no reason to keep the screen saver away; an input method may show its own window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "1");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The window surface is X11's shared-memory image, not a texture of an OpenGL renderer that
  // SDL would otherwise set up behind it (and test for by creating a GL context first).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Only a window system that shows a window: without one SDL would fall back to a driver that
  // draws nowhere (offscreen) or takes over the text console (KMSDRM), and the diary would run
  // unseen. SDL_VIDEODRIVER, when set, still chooses freely.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver == nullptr || *driver == '\0') {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, WaylandReachable() ? "x11,wayland" : "x11",
                            SDL_HINT_OVERRIDE);
  }
  events_ready_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  if (events_ready_) wake_event_ = SDL_RegisterEvents(1);
  // SDL's own wait watches no descriptor of ours: a quit signal reaches it as an event. Without
  // a display the console waits for no events, and pushing one would reach the broken
  // connection (SDL wakes a waiting thread through it).
  std::function<void()> relay;
  if (events_ready_) {
    relay = [wake_event = wake_event_] {
      if (DisplayLossWatch::Lost()) return;
      SDL_Event wake{};
      wake.type = wake_event;
      SDL_PushEvent(&wake);
    };
  }
  quit_signals_ = std::make_unique<QuitSignals>(std::move(relay));
  speaker_ = std::make_unique<Speaker>();
}

SdlWindowConsole::~SdlWindowConsole() {
  CloseWindow();
  // After a lost display SDL's video shutdown would talk to it: left to the end of the process.
  if (video_ready_ && !DisplayLossWatch::Lost()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  speaker_.reset();
  quit_signals_.reset();  // its thread pushes events: gone before the event queue is
  if (events_ready_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  // The last SDL user lets SDL free what it keeps for the whole process (its D-Bus link).
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

// --- the window ---

void SdlWindowConsole::BeforeDrawing() {
  if (window_ != nullptr || !no_window_.empty()) return;
  std::string reason;
  if (!OpenWindow(reason)) no_window_ = reason.empty() ? basics::Tr("no window") : reason;
}

bool SdlWindowConsole::OpenWindow(std::string& reason) {
  if (window_ != nullptr) return true;
  if (!video_ready_) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      reason = NoDisplayReason(SDL_GetError());
      return false;
    }
    video_ready_ = true;
  }
  SDL_Rect usable{0, 0, kPictureWidth, kPictureHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
  const int scale = DefaultWindowScale(usable.w, usable.h);
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kPictureWidth * scale, kPictureHeight * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    reason = NoWindowReason(SDL_GetError());
    return false;
  }
  SetWindowIcon(window_);
  // On X the picture goes to the server in small bands; elsewhere, or where the server cannot
  // take them, through SDL's window surface, an image as large as the window.
  presenter_ = X11BandPresenter::Make(window_);
  if (presenter_ == nullptr) {
    if (SDL_GetWindowSurface(window_) == nullptr) {
      reason = NoWindowReason(SDL_GetError());
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      return false;
    }
    presenter_ = std::make_unique<WindowPresenter>(window_);
  }
  picture_stale_ = true;
  // The PC had no mouse here: its events need not wake the program.
  for (const Uint32 type :
       {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL}) {
    SDL_EventState(type, SDL_IGNORE);
  }
  SDL_StartTextInput();
  loss_watch_ = std::make_unique<DisplayLossWatch>(window_);
  return true;
}

void SdlWindowConsole::CloseWindow() {
  if (window_ == nullptr) return;
  const bool lost = DisplayLossWatch::Lost();
  loss_watch_.reset();
  presenter_.reset();
  // A window whose display is gone is only forgotten: SDL would spin or wait for ever on it.
  if (!lost) {
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
  }
  window_ = nullptr;
}

void SdlWindowConsole::ShowMessageBox(const std::string& title, const std::string& text) {
  if (DisplayLost() || !video_ready_) return;
  CloseWindow();
  // The box waits for its button alone: a quit signal must end the program meanwhile, as it
  // would without the diary's handlers.
  quit_signals_.reset();
  // The box opens its own display connection; this one is of no further use.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_ready_ = false;
  ShowMessageBoxTiedToProgram(title, text);
}

void SdlWindowConsole::ShowNotice(std::string_view title, std::string_view text) {
  BeforeDrawing();
  if (DisplayLost() || window_ == nullptr) return;  // its lines reach standard error all the same
  const std::size_t keys_before = keys_.size();
  const bool refused_before = refused_characters_;
  {
    MessageBoxBesideProgram box{std::string(title), std::string(text)};
    // The window is kept shown meanwhile; a quit request takes the box away with it.
    while (!box.Closed()) {
      ThrowIfQuitRequested();
      WaitForEvents(kLongestEventWait, box.ClosedFd());
    }
  }
  // What was typed into the window while the box stood was meant for the box.
  keys_.resize(keys_before);
  refused_characters_ = refused_before;
  pending_alt_.reset();
  picture_stale_ = true;
  Present();
}

void SdlWindowConsole::Present() {
  if (window_ == nullptr || presenter_ == nullptr || DisplayLost()) return;
  if (resize_settles_at_) {
    if (std::chrono::steady_clock::now() < *resize_settles_at_) return;
    resize_settles_at_.reset();
  }
  presenter_->Present(surface(), picture_stale_);
  picture_stale_ = false;
}

int SdlWindowConsole::UntilResizeSettles(int timeout_ms) const {
  if (!resize_settles_at_) return timeout_ms;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*resize_settles_at_ -
                                                                 std::chrono::steady_clock::now())
                        .count();
  const int settle_ms = left > 0 ? static_cast<int>(left) : 0;
  return timeout_ms < 0 || settle_ms < timeout_ms ? settle_ms : timeout_ms;
}

bool SdlWindowConsole::Fullscreen() const {
  return window_ != nullptr && (own_fullscreen_from_.has_value() ||
                                (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0);
}

// With a window manager SDL asks it for full screen. Without one the window is moved and sized
// to cover its screen, and back to where it was; the window's own size is then the picture's.
void SdlWindowConsole::ToggleFullscreen() {
  if (own_fullscreen_from_) {
    const SDL_Rect back = *own_fullscreen_from_;
    own_fullscreen_from_.reset();
    SDL_SetWindowSize(window_, back.w, back.h);
    SDL_SetWindowPosition(window_, back.x, back.y);
  } else if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) {
    SDL_SetWindowFullscreen(window_, 0);
  } else if (WindowManagerRuns(window_)) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect screen{};
    if (display < 0 || SDL_GetDisplayBounds(display, &screen) != 0) return;
    SDL_Rect from{};
    SDL_GetWindowPosition(window_, &from.x, &from.y);
    SDL_GetWindowSize(window_, &from.w, &from.h);
    own_fullscreen_from_ = from;
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    SDL_RaiseWindow(window_);  // above the other windows, as a full-screen window is
  }
  // The new size is on its way: its picture waits for it, and for the steps after it.
  resize_settles_at_ = std::chrono::steady_clock::now() + kResizeSettle;
  picture_stale_ = true;
}

void SdlWindowConsole::SaveScreenshot() {
  console::SaveScreenshot(drives_folder_, surface());
}

// --- events ---

void SdlWindowConsole::WaitForEvents(int timeout_ms, int input_fd) {
  Present();
  SDL_Event event{};
  bool handled = false;
  while (!DisplayLost() && SDL_PollEvent(&event) != 0) {
    HandleEvent(event);
    handled = true;
  }
  // On X the wait is the console's own, on the connection and the quit signals, and has no
  // timeout of its own: an idle diary then never wakes. What came is taken at the next call.
  const int wake_fd = quit_signals_ != nullptr ? quit_signals_->WakeFd() : -1;
  if (handled || DisplayLost() || (quit_signals_ != nullptr && quit_signals_->Requested()) ||
      DisplayLossWatch::WaitOnConnection(wake_fd, UntilResizeSettles(timeout_ms), input_fd)) {
    while (!DisplayLost() && SDL_PollEvent(&event) != 0) HandleEvent(event);
    FlushPendingAlt();
    if (quit_signals_ != nullptr && quit_signals_->TakeRequest()) quit_pending_ = true;
    Present();
    return;
  }
  // Elsewhere SDL waits, never without a timeout: a connection that breaks during the wait is
  // seen only after it, and `input_fd` at the end of the slice.
  const int until = UntilResizeSettles(timeout_ms);
  const int slice = until < 0 || until > kLongestEventWait ? kLongestEventWait : until;
  const Uint64 start = SDL_GetTicks64();
  if (SDL_WaitEventTimeout(&event, slice) != 0) {
    HandleEvent(event);
    while (!DisplayLost() && SDL_PollEvent(&event) != 0) HandleEvent(event);
  } else if (SDL_GetTicks64() - start < static_cast<Uint64>(slice) / 2) {
    SDL_Delay(10);  // the queue failed rather than timed out: do not spin
  }
  FlushPendingAlt();
  if (quit_signals_ != nullptr && quit_signals_->TakeRequest()) quit_pending_ = true;
  Present();  // a resized or uncovered window shows again at once
}

void SdlWindowConsole::HandleEvent(const SDL_Event& event) {
  if (pending_alt_ && event.type != SDL_TEXTINPUT) FlushPendingAlt();
  switch (event.type) {
    case SDL_QUIT:
      quit_pending_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          resize_settles_at_ = std::chrono::steady_clock::now() + kResizeSettle;
          picture_stale_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          picture_stale_ = true;  // the window system needs the picture again
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      OnKeyDown(event.key);
      break;
    case SDL_KEYUP:
      suppress_text_ = false;
      break;
    case SDL_TEXTINPUT:
      OnText(event.text.text);
      break;
    default:
      break;  // the quit signals' wake-up among them: it only ends the wait
  }
}

void SdlWindowConsole::OnKeyDown(const SDL_KeyboardEvent& key) {
  suppress_text_ = false;
  if (key.repeat != 0 && keys_.size() >= kRepeatLimitBytes) {
    suppress_text_ = true;
    return;
  }
  const KeyPress press = MapKeyDown(key.keysym.sym, key.keysym.scancode, key.keysym.mod);
  switch (press.action) {
    case KeyAction::kText:
      return;
    case KeyAction::kNothing:
      suppress_text_ = true;
      return;
    case KeyAction::kToggleFullscreen:
      suppress_text_ = true;
      if (key.repeat == 0) ToggleFullscreen();
      return;
    case KeyAction::kScreenshot:
      suppress_text_ = true;
      if (key.repeat == 0) SaveScreenshot();
      return;
    case KeyAction::kBytes:
      if (press.alt_gr_possible) {
        pending_alt_ = PendingAlt{press, key.keysym.sym};
        return;
      }
      // The window system may send this press's character too (Alt+X as "x"): drop it.
      suppress_text_ = true;
      Deliver(press);
      return;
  }
}

void SdlWindowConsole::OnText(const char* utf8) {
  int lacking = 0;
  const std::string bytes = Utf8ToCp437(utf8, &lacking);
  if (pending_alt_) {
    const PendingAlt pending = *pending_alt_;
    pending_alt_.reset();
    // Right Alt that changed nothing about the character is Alt; otherwise it was AltGr.
    const std::string_view text(utf8);
    const bool own_character =
        text.size() == 1 && pending.key < 128 &&
        std::tolower(static_cast<unsigned char>(text[0])) == static_cast<int>(pending.key);
    if (own_character) {
      Deliver(pending.press);
    } else {
      keys_.insert(keys_.end(), bytes.begin(), bytes.end());
      refused_characters_ = refused_characters_ || lacking > 0;
    }
    return;
  }
  if (suppress_text_) {
    suppress_text_ = false;
    return;
  }
  keys_.insert(keys_.end(), bytes.begin(), bytes.end());
  refused_characters_ = refused_characters_ || lacking > 0;
}

void SdlWindowConsole::Deliver(const KeyPress& press) {
  if (press.is_break && break_checking_) {
    quit_pending_ = true;
    return;
  }
  for (int i = 0; i < press.count; ++i) keys_.push_back(press.bytes[static_cast<std::size_t>(i)]);
}

void SdlWindowConsole::FlushPendingAlt() {
  if (!pending_alt_) return;
  const KeyPress press = pending_alt_->press;
  pending_alt_.reset();
  Deliver(press);
}

void SdlWindowConsole::ThrowIfQuitRequested() {
  if (quit_signals_ != nullptr && quit_signals_->TakeRequest()) quit_pending_ = true;
  // Without a display no key can come and no wait may touch SDL's events: every wait ends.
  if (DisplayLost()) quit_pending_ = true;
  if (quit_pending_) {
    quit_pending_ = false;
    throw QuitRequested{};
  }
}

// A print waiting for a slow printer is cut short by a quit signal or by closing the window.
// Only quit events are taken from the queue; keys typed meanwhile stay for later.
bool SdlWindowConsole::QuitRequestedWhilePrinting() {
  if (quit_signals_ != nullptr && quit_signals_->TakeRequest()) quit_pending_ = true;
  if (DisplayLost()) quit_pending_ = true;  // and its events are not pumped
  if (events_ready_ && !DisplayLost()) {
    SDL_PumpEvents();
    SDL_Event quit{};
    while (SDL_PeepEvents(&quit, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) quit_pending_ = true;
  }
  return std::exchange(quit_pending_, false);
}

// --- keyboard, speaker, pauses, text ---

void SdlWindowConsole::WakeOnReadable(int fd, std::function<void()> work) {
  wake_work_.Set(fd, std::move(work));
}

std::uint8_t SdlWindowConsole::ReadKey() {
  BeforeDrawing();  // keys come from the window
  using Clock = std::chrono::steady_clock;
  const auto speaker_rest = Clock::now() + kSpeakerRestAfter;
  for (;;) {
    ThrowIfQuitRequested();
    if (refused_characters_) {
      refused_characters_ = false;
      SoundRefusal(*this);
    }
    // The wake work's descriptor is watched in this wait only: not in a pause, nor in a wait
    // within the work.
    const int input_fd = wake_work_.Watched();
    if (!keys_.empty()) {
      const std::uint8_t byte = keys_.front();
      keys_.pop_front();
      return byte;
    }
    if (wake_work_.RunIfReadable()) continue;  // it took its time: keys and quits first
    // A while without keys lets the speaker close its sound stream; then the wait costs nothing.
    if (speaker_->Streaming()) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(speaker_rest - Clock::now()).count();
      if (left > 0) {
        WaitForEvents(static_cast<int>(left), input_fd);
        continue;
      }
      speaker_->Rest();
    }
    WaitForEvents(-1, input_fd);
  }
}

void SdlWindowConsole::SoundOn(int frequency_hz) {
  // A resting speaker opens its device first: the picture need not wait for that.
  if (frequency_hz > 0 && speaker_->HasDevice() && !speaker_->Streaming()) Present();
  speaker_->On(frequency_hz);
}

void SdlWindowConsole::SoundOff() {
  speaker_->Off();
}

void SdlWindowConsole::Pause(int duration_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(duration_ms);
  for (;;) {
    ThrowIfQuitRequested();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return;
    if (window_ != nullptr) {
      WaitForEvents(static_cast<int>(left));  // typed keys are kept meanwhile
    } else {
      if (quit_signals_ == nullptr) {
        SDL_Delay(static_cast<Uint32>(left));
      } else {
        WaitForInput(*quit_signals_, -1, static_cast<int>(left));  // taken at the loop's top
      }
    }
  }
}

void SdlWindowConsole::WriteText(std::string_view bytes) {
  const std::string utf8 = basics::Cp437ToUtf8(bytes);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

void SdlWindowConsole::WriteLineEnd() {
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace console
