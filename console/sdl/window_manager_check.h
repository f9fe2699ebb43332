// SPDX-License-Identifier: MIT
#pragma once
// Whether a window manager looks after the window. Full screen is the window manager's work:
// SDL only asks it for the state and then draws for the whole screen. Without one (a bare X
// server, Xvfb, a kiosk's X session) nobody answers, the window keeps its size and shows the
// top-left part of a picture made for the screen; the window console then sizes the window
// itself.

#include <SDL.h>

namespace console {

// True when the window is not on X (other window systems always manage their windows) or when
// the X root window names a running window manager through _NET_SUPPORTING_WM_CHECK: a window
// that exists and carries the same property naming itself (a manager that died leaves the
// root's property behind). Asks the X server each time: a manager may start or end meanwhile.
bool WindowManagerRuns(SDL_Window* window);

}  // namespace console
