// SPDX-License-Identifier: MIT
#include "console/sdl/window_manager_check.h"

// clang-format off
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on

#include <optional>

namespace console {
namespace {

// The window named by `atom` on `window`, when it has that property as one window.
std::optional<::Window> WindowProperty(Display* display, ::Window window, Atom atom) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, atom, 0, 1, False, XA_WINDOW, &type,
                                        &format, &items, &left, &data);
  std::optional<::Window> named;
  if (status == Success && type == XA_WINDOW && format == 32 && items == 1 && data != nullptr) {
    named = *reinterpret_cast<const ::Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return named;
}

// A window named by a stale property may be gone: the error that request gives is expected.
int IgnoreError(Display* /*display*/, XErrorEvent* /*error*/) {
  return 0;
}

}  // namespace

bool WindowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  Display* display = info.info.x11.display;
  // Without the atom nobody ever announced a window manager on this server.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return false;
  const std::optional<::Window> manager =
      WindowProperty(display, DefaultRootWindow(display), check);
  if (!manager) return false;
  XSync(display, False);  // earlier requests' errors go to the handler they were meant for
  const XErrorHandler previous = XSetErrorHandler(IgnoreError);
  const std::optional<::Window> itself = WindowProperty(display, *manager, check);
  XSync(display, False);
  XSetErrorHandler(previous);
  return itself == manager;
}

}  // namespace console
