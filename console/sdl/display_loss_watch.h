// SPDX-License-Identifier: MIT
#pragma once
// A window whose display goes away: the X server ends, xkill or `xdotool windowkill` cuts the
// connection, or another program destroys the window. Xlib's own handler for a broken connection
// ends the process on the spot, which would lose what the diary has not saved yet. The watch
// puts handlers in place that return instead and records the loss; the window console then
// stops using the window system and asks the program to quit, so its exit sequence runs
// without drawing. On Wayland SDL reports a broken connection as a quit event by itself.

#include <SDL.h>

#include <string>

namespace console {

// A wait inside SDL on a broken X connection spins until its timeout; so long at most. The
// console waits on the X connection itself where it can (WaitOnConnection), without a timeout.
inline constexpr int kLongestEventWait = 500;  // ms

class DisplayLossWatch {
 public:
  // Watches the window system connection of `window`. One watch at a time. A loss is noticed
  // inside an SDL call, which returns by itself when it waits with a timeout: the console's
  // waits for events must therefore always have one (kLongestEventWait).
  explicit DisplayLossWatch(SDL_Window* window);
  ~DisplayLossWatch();
  DisplayLossWatch(const DisplayLossWatch&) = delete;
  DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;

  // True once the connection broke or the window was destroyed. From then on no call may reach
  // the window system: some of SDL's spin on a broken connection or never return.
  static bool Lost();
  // What happened, in words for the user; empty while nothing did.
  static std::string Reason();
  // Sends what Xlib holds back, then waits until the X connection has something to read (or
  // hangs up), `wake_fd` or `input_fd` (-1: none) becomes readable or `timeout_ms` (-1: none)
  // runs out. A broken connection is seen by the next SDL call that reads it. False when there
  // is no X connection to wait on (another window system, or the display lost): the caller uses
  // SDL's own wait.
  static bool WaitOnConnection(int wake_fd, int timeout_ms, int input_fd = -1);
};

}  // namespace console
