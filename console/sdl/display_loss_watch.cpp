// SPDX-License-Identifier: MIT
#include "console/sdl/display_loss_watch.h"

// clang-format off
#include <SDL_syswm.h>
#include <X11/Xlib.h>
// clang-format on

#include <poll.h>

#include <array>
#include <atomic>
#include <cstdio>

#include "basics/translation.h"

namespace console {
namespace {

enum Loss : int { kNoLoss = 0, kConnectionBroken, kWindowDestroyed };

// Xlib's handlers are plain functions for the whole process: the watch's state is global.
std::atomic<int> g_loss{kNoLoss};
std::atomic<unsigned long> g_window{0};  // the X window watched, 0 when none
std::atomic<int> g_reported_errors{0};
XErrorHandler g_previous_error_handler = nullptr;
XIOErrorHandler g_previous_io_handler = nullptr;
Display* g_display = nullptr;

void NoteLoss(Loss loss) {
  int none = kNoLoss;
  g_loss.compare_exchange_strong(none, loss);  // the first cause is the one told
}

// Called by Xlib when a connection breaks. Returning is allowed because the exit handler
// returns too: the connection is then marked dead and every later Xlib call on it returns at
// once, where Xlib's default would end the process. Nothing here may reach the window system:
// SDL keeps a second connection (to wake a waiting thread) whose exit handler is Xlib's, so
// even an SDL_PushEvent could end the process from here.
extern "C" void OnIoErrorExit(Display* /*display*/, void* /*data*/) {}

extern "C" int OnIoError(Display* /*display*/) {
  NoteLoss(kConnectionBroken);
  return 0;
}

// Protocol errors. Xlib's default prints and ends the process; for the diary none is worth
// that. A request on our window that finds it gone means someone destroyed it.
extern "C" int OnXError(Display* display, XErrorEvent* error) {
  if (g_window != 0 && error->resourceid == g_window &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    NoteLoss(kWindowDestroyed);
    return 0;
  }
  if (g_reported_errors.fetch_add(1) < 3) {
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    const std::string said =
        basics::Fill(basics::Tr("diarix: X error ignored: {1} (request {2})"),
                     {text, std::to_string(static_cast<int>(error->request_code))});
    std::fprintf(stderr, "%s\n", said.c_str());
  }
  return 0;
}

// Window system events come to the filter as SDL_SYSWMEVENT. Only the destruction of our window
// matters; all others are dropped here, so they never wake a waiting program.
int SDLCALL FilterEvent(void* /*data*/, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT) return 1;
  const SDL_SysWMmsg* message = event->syswm.msg;
  if (message != nullptr && message->subsystem == SDL_SYSWM_X11) {
    const XEvent& x_event = message->msg.x11.event;
    if (x_event.type == DestroyNotify && g_window != 0 &&
        x_event.xdestroywindow.window == g_window) {
      NoteLoss(kWindowDestroyed);
      return 1;  // queued: it ends the wait
    }
  }
  return 0;
}

}  // namespace

DisplayLossWatch::DisplayLossWatch(SDL_Window* window) {
  g_loss = kNoLoss;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  g_display = info.info.x11.display;
  g_window = info.info.x11.window;
  // After SDL's video start-up, which puts its own error handler in place.
  g_previous_error_handler = XSetErrorHandler(OnXError);
  g_previous_io_handler = XSetIOErrorHandler(OnIoError);
  XSetIOErrorExitHandler(g_display, OnIoErrorExit, nullptr);
  SDL_SetEventFilter(FilterEvent, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

DisplayLossWatch::~DisplayLossWatch() {
  if (g_display == nullptr) return;
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  SDL_SetEventFilter(nullptr, nullptr);
  g_window = 0;
  // After a loss the handlers stay: nothing may reach the dead connection's default ones.
  // Xlib's own handler for a broken connection ends the process itself, so the exit handler
  // left on the display is never reached once it is back.
  if (!Lost()) {
    XSetIOErrorHandler(g_previous_io_handler);
    XSetErrorHandler(g_previous_error_handler);
  }
  g_display = nullptr;
}

bool DisplayLossWatch::Lost() {
  return g_loss != kNoLoss;
}

bool DisplayLossWatch::WaitOnConnection(int wake_fd, int timeout_ms, int input_fd) {
  if (g_display == nullptr || Lost()) return false;
  XFlush(g_display);
  // Events Xlib has read already would not make the connection readable.
  if (Lost() || XEventsQueued(g_display, QueuedAlready) > 0) return true;
  std::array<pollfd, 3> watched{};
  nfds_t count = 0;
  watched[count++] = {ConnectionNumber(g_display), POLLIN, 0};
  for (const int fd : {wake_fd, input_fd}) {
    if (fd >= 0) watched[count++] = {fd, POLLIN, 0};
  }
  // An interrupted wait simply ends early: the caller looks at what came and waits again.
  ::poll(watched.data(), count, timeout_ms);
  return true;
}

std::string DisplayLossWatch::Reason() {
  switch (g_loss.load()) {
    case kConnectionBroken:
      return basics::Tr("the connection to the X server broke off");
    case kWindowDestroyed:
      return basics::Tr("the window was closed from outside");
    default:
      return {};
  }
}

}  // namespace console
