// SPDX-License-Identifier: MIT
#pragma once
// The PC keyboard as both programs read it; console/keys.h names the bytes and scan codes.

#include <cstdint>

#include "console/quit_requested.h"

namespace console {

class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // Waits for a key and returns one byte; the command loops and line editors of both programs
  // call it. An extended key (function, cursor and editing keys, Alt and Ctrl combinations)
  // returns 0, and its BIOS scan code on the next call. Keys typed ahead come in order. Throws
  // QuitRequested.
  virtual std::uint8_t ReadKey() = 0;
};

// Whether Ctrl+Break ends the program. zefra leaves it on, the diary switches it off once at
// start-up so that its editors see the key.
class BreakSwitch {
 public:
  virtual ~BreakSwitch() = default;

  // On: Ctrl+Break ends the program. Off: it reaches ReadKey as the byte 3.
  virtual void SetBreakChecking(bool enabled) = 0;
};

}  // namespace console
