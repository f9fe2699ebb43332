// SPDX-License-Identifier: MIT
#pragma once
// The PC keyboard as the BIOS reported it: what a key press in the window gives ReadKey.
// Characters are left to the window system's text input (layouts, AltGr, dead keys, input
// methods); a key press gives bytes itself only where the PC gave a control byte or an extended
// key (0 and a scan code). Pure functions, so every key and modifier combination is testable.

#include <SDL_keyboard.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "basics/code_page_437.h"

namespace console {

enum class KeyAction : std::uint8_t {
  kText,              // nothing here: the character comes as text input
  kBytes,             // `bytes` go to ReadKey; the press's text input is dropped
  kNothing,           // a key the PC ignored: no bytes, and its text input is dropped
  kToggleFullscreen,  // Alt+Enter, F11
  kScreenshot,        // PrintScreen, which the PC never passed to a program
};

struct KeyPress {
  KeyAction action = KeyAction::kText;
  std::array<std::uint8_t, 2> bytes{};
  int count = 0;
  // Ctrl+Break or Ctrl+C: the byte 3, which ends the program while break checking is on.
  bool is_break = false;
  // Right Alt with a character key: AltGr on many layouts. The Alt bytes stand only if no text
  // comes for this press, or the text is the key's own unshifted or shifted character.
  bool alt_gr_possible = false;

  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// `key` is the layout's key code (letters and digits follow the layout, as Ctrl+Z and Alt+X
// did under a DOS keyboard driver), `scancode` the physical key (keypad, function keys),
// `modifiers` SDL's KMOD_* bits.
KeyPress MapKeyDown(SDL_Keycode key, SDL_Scancode scancode, std::uint16_t modifiers);

// UTF-8 text as code page 437 bytes (typed text: SDL's text input events).
using basics::Utf8ToCp437;

}  // namespace console
