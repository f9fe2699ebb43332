// SPDX-License-Identifier: MIT
#include "console/sdl/keyboard_map.h"

#include <optional>

#include "basics/code_page_437.h"
#include "console/keys.h"

namespace console {
namespace {

using namespace keys;

// Scan codes of the extended keys, in the order plain, Shift, Ctrl, Alt.
struct ExtendedCodes {
  std::uint8_t plain;
  std::uint8_t shift;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

constexpr std::uint8_t kNone = 0;

std::optional<ExtendedCodes> FunctionKeyCodes(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    // The offset is added to the first code of each column, which needs F1 to F10 to be
    // consecutive in all four: F3 gives 2, so kF1 + 2, kShiftF1 + 2 and so on. F11 and F12 are
    // named one by one instead.
    const auto i = static_cast<std::uint8_t>(scancode - SDL_SCANCODE_F1);
    return ExtendedCodes{
        static_cast<std::uint8_t>(kF1 + i), static_cast<std::uint8_t>(kShiftF1 + i),
        static_cast<std::uint8_t>(kCtrlF1 + i), static_cast<std::uint8_t>(kAltF1 + i)};
  }
  if (scancode == SDL_SCANCODE_F11) return ExtendedCodes{kF11, kShiftF11, kCtrlF11, kAltF11};
  if (scancode == SDL_SCANCODE_F12) return ExtendedCodes{kF12, kShiftF12, kCtrlF12, kAltF12};
  return std::nullopt;
}

// The cursor and editing block; the keypad gives the same keys unless it types digits. Shift
// changes nothing here.
std::optional<ExtendedCodes> EditingKeyCodes(SDL_Scancode scancode, bool keypad_digits) {
  // Answered before keypad_digits is looked at, so Num Lock never affects the separate cursor
  // keys.
  switch (scancode) {
    case SDL_SCANCODE_HOME:
      return ExtendedCodes{kHome, kHome, kCtrlHome, kAltHome};
    case SDL_SCANCODE_UP:
      return ExtendedCodes{kUp, kUp, kCtrlUp, kAltUp};
    case SDL_SCANCODE_PAGEUP:
      return ExtendedCodes{kPageUp, kPageUp, kCtrlPageUp, kAltPageUp};
    case SDL_SCANCODE_LEFT:
      return ExtendedCodes{kLeft, kLeft, kCtrlLeft, kAltLeft};
    case SDL_SCANCODE_RIGHT:
      return ExtendedCodes{kRight, kRight, kCtrlRight, kAltRight};
    case SDL_SCANCODE_END:
      return ExtendedCodes{kEnd, kEnd, kCtrlEnd, kAltEnd};
    case SDL_SCANCODE_DOWN:
      return ExtendedCodes{kDown, kDown, kCtrlDown, kAltDown};
    case SDL_SCANCODE_PAGEDOWN:
      return ExtendedCodes{kPageDown, kPageDown, kCtrlPageDown, kAltPageDown};
    case SDL_SCANCODE_INSERT:
      return ExtendedCodes{kInsert, kInsert, kCtrlInsert, kAltInsert};
    case SDL_SCANCODE_DELETE:
      return ExtendedCodes{kDelete, kDelete, kCtrlDelete, kAltDelete};
    default:
      break;
  }
  if (keypad_digits) return std::nullopt;
  switch (scancode) {
    case SDL_SCANCODE_KP_7:
      // Each keypad key borrows the codes of its cursor key. The call goes one level deep, as the
      // first switch answers every scancode passed here.
      return EditingKeyCodes(SDL_SCANCODE_HOME, false);
    case SDL_SCANCODE_KP_8:
      return EditingKeyCodes(SDL_SCANCODE_UP, false);
    case SDL_SCANCODE_KP_9:
      return EditingKeyCodes(SDL_SCANCODE_PAGEUP, false);
    case SDL_SCANCODE_KP_4:
      return EditingKeyCodes(SDL_SCANCODE_LEFT, false);
    case SDL_SCANCODE_KP_6:
      return EditingKeyCodes(SDL_SCANCODE_RIGHT, false);
    case SDL_SCANCODE_KP_1:
      return EditingKeyCodes(SDL_SCANCODE_END, false);
    case SDL_SCANCODE_KP_2:
      return EditingKeyCodes(SDL_SCANCODE_DOWN, false);
    case SDL_SCANCODE_KP_3:
      return EditingKeyCodes(SDL_SCANCODE_PAGEDOWN, false);
    case SDL_SCANCODE_KP_0:
      return EditingKeyCodes(SDL_SCANCODE_INSERT, false);
    case SDL_SCANCODE_KP_PERIOD:
      return EditingKeyCodes(SDL_SCANCODE_DELETE, false);
    default:
      return std::nullopt;
  }
}

// Alt with a character key: its scan code on the US keyboard, kNone where the PC gave nothing.
std::uint8_t AltCharacterCode(SDL_Keycode key) {
  // Indexed by the letter's place in the alphabet, because scan codes follow the rows of the
  // keyboard and cannot be computed from the letter.
  static constexpr std::uint8_t kLetters[26] = {
      kAltA, kAltB, kAltC, kAltD, kAltE, kAltF, kAltG, kAltH, kAltI, kAltJ, kAltK, kAltL, kAltM,
      kAltN, kAltO, kAltP, kAltQ, kAltR, kAltS, kAltT, kAltU, kAltV, kAltW, kAltX, kAltY, kAltZ};
  if (key >= SDLK_a && key <= SDLK_z) return kLetters[key - SDLK_a];
  // Counts up from kAlt1, so 5 gives kAlt1 + 4. The 0 key needs its own case: SDL's key code for
  // it lies before 1.
  if (key >= SDLK_1 && key <= SDLK_9) return static_cast<std::uint8_t>(kAlt1 + (key - SDLK_1));
  switch (key) {
    case SDLK_0:
      return kAlt0;
    case SDLK_MINUS:
      return kAltMinus;
    case SDLK_EQUALS:
      return kAltEquals;
    case SDLK_LEFTBRACKET:
      return kAltLeftBracket;
    case SDLK_RIGHTBRACKET:
      return kAltRightBracket;
    case SDLK_SEMICOLON:
      return kAltSemicolon;
    case SDLK_QUOTE:
      return kAltQuote;
    case SDLK_BACKQUOTE:
      return kAltBackquote;
    case SDLK_BACKSLASH:
      return kAltBackslash;
    case SDLK_COMMA:
      return kAltComma;
    case SDLK_PERIOD:
      return kAltPeriod;
    case SDLK_SLASH:
      return kAltSlash;
    default:
      return kNone;
  }
}

// A press that gives no bytes.
KeyPress Only(KeyAction action) {
  return KeyPress{action, {}, 0, false, false};
}

// Ctrl with a character key: the control byte, a 0 for the extended Ctrl+2, or nothing.
KeyPress CtrlCharacter(SDL_Keycode key) {
  KeyPress press;
  press.action = KeyAction::kBytes;
  press.count = 1;
  if (key >= SDLK_a && key <= SDLK_z) {
    // Control bytes run in alphabetical order: C is kCtrlA + 2. It is the one letter also marked
    // as a break.
    press.bytes[0] = static_cast<std::uint8_t>(kCtrlA + (key - SDLK_a));
    press.is_break = key == SDLK_c;
    return press;
  }
  switch (key) {
    case SDLK_LEFTBRACKET:
      press.bytes[0] = kEsc;
      return press;
    case SDLK_BACKSLASH:
      press.bytes[0] = kCtrlBackslash;
      return press;
    case SDLK_RIGHTBRACKET:
      press.bytes[0] = kCtrlRightBracket;
      return press;
    case SDLK_6:
      press.bytes[0] = kCtrlCaret;
      return press;
    case SDLK_MINUS:
    case SDLK_UNDERSCORE:
      press.bytes[0] = kCtrlUnderscore;
      return press;
    case SDLK_2:
      // Sent as an extended key: the first byte keeps its initial value and the second carries the
      // code.
      press.count = 2;
      press.bytes[1] = kCtrl2;
      return press;
    default:
      // Replaces the press begun above, whose count of 1 would otherwise report a byte that was
      // never set.
      return Only(KeyAction::kNothing);
  }
}

KeyPress Bytes(std::uint8_t first) {
  return KeyPress{KeyAction::kBytes, {first, 0}, 1, false, false};
}
KeyPress Extended(std::uint8_t scan_code) {
  return KeyPress{KeyAction::kBytes, {kExtended, scan_code}, 2, false, false};
}

}  // namespace

// Tests run from the most specific to the most general: function keys, the editing block, keys
// known by position, then characters by key code. An empty KeyPress at the end leaves the
// character to the text input.
KeyPress MapKeyDown(SDL_Keycode key, SDL_Scancode scancode, std::uint16_t modifiers) {
  const bool left_alt = (modifiers & KMOD_LALT) != 0;
  const bool right_alt = (modifiers & KMOD_RALT) != 0;
  const bool alt = left_alt || right_alt;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  // Right Alt counts as AltGr only while left Alt is up; with both held the press is an ordinary
  // Alt. KMOD_MODE sets this without setting alt, a case handled further down.
  const bool alt_gr = (modifiers & KMOD_MODE) != 0 || (right_alt && !left_alt);
  const bool num_lock = (modifiers & KMOD_NUM) != 0;

  // The BIOS gave Alt precedence over Ctrl, and Ctrl over Shift.
  auto pick = [&](const ExtendedCodes& codes) {
    // Ctrl+Alt+F1 therefore gives the Alt code, and Ctrl+Shift+F1 the Ctrl code.
    return alt ? codes.alt : ctrl ? codes.ctrl : shift ? codes.shift : codes.plain;
  };

  // Must stand before the function key lookup, which would turn a plain F11 into kF11. With Alt,
  // Ctrl or Shift held, F11 goes on to that lookup.
  if (scancode == SDL_SCANCODE_F11 && !alt && !ctrl && !shift) {
    return Only(KeyAction::kToggleFullscreen);
  }
  if (const auto codes = FunctionKeyCodes(scancode)) return Extended(pick(*codes));
  // As on the PC, Shift turns the keypad's Num Lock the other way.
  if (const auto codes = EditingKeyCodes(scancode, num_lock != shift)) {
    // With Num Lock on, Shift and keypad 7 compare true with true, so the key is no digit and
    // gives kHome.
    return Extended(pick(*codes));
  }

  // Matched by position, not by key code, so the keyboard layout does not matter for these keys.
  switch (scancode) {
    case SDL_SCANCODE_PRINTSCREEN:
      // Ctrl is asked before Alt here, unlike in pick: Ctrl+Alt+PrintScreen gives the Ctrl code.
      if (ctrl) return Extended(kCtrlPrintScreen);
      if (alt) return Only(KeyAction::kNothing);  // SysRq
      return Only(KeyAction::kScreenshot);
    case SDL_SCANCODE_PAUSE:
      if (ctrl) return KeyPress{KeyAction::kBytes, {kCtrlBreak, 0}, 1, true, false};
      return Only(KeyAction::kNothing);
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (alt) return Only(KeyAction::kToggleFullscreen);
      // Shift is not looked at: Shift+Enter is the same as Enter.
      return Bytes(ctrl ? kCtrlEnter : kEnter);
    case SDL_SCANCODE_ESCAPE:
      return alt ? Extended(kAltEsc) : Bytes(kEsc);
    case SDL_SCANCODE_BACKSPACE:
      return alt ? Extended(kAltBackspace) : Bytes(ctrl ? kCtrlBackspace : kBackspace);
    case SDL_SCANCODE_TAB:
      if (alt) return Extended(kAltTab);
      if (ctrl) return Extended(kCtrlTab);
      return shift ? Extended(kShiftTab) : Bytes(kTab);
    default:
      break;
  }

  if (alt) {
    const std::uint8_t code = AltCharacterCode(key);
    if (alt_gr) {
      // AltGr makes characters on many layouts: the text decides (see KeyPress).
      if (code == kNone) return KeyPress{};
      KeyPress press = Extended(code);
      // The code is only a candidate. On a German layout AltGr+Q types @, so the press carries
      // kAltQ together with this mark instead of settling on either.
      press.alt_gr_possible = true;
      return press;
    }
    // Space has no entry in AltCharacterCode and would be dropped as kNone by the next line.
    if (key == SDLK_SPACE) return Bytes(kSpace);
    if (code == kNone) return Only(KeyAction::kNothing);
    return Extended(code);
  }
  // AltGr reported without any Alt bit. It has to come before the Ctrl branch, so that a character
  // typed with Ctrl also down is not turned into a control byte.
  if ((modifiers & KMOD_MODE) != 0) return KeyPress{};
  // Shift makes no difference to letters here: Ctrl+Shift+A gives the same byte as Ctrl+A.
  if (ctrl) {
    if (key == SDLK_SPACE) return Bytes(kSpace);
    return CtrlCharacter(key);
  }
  // Plain and shifted characters end here, and so do keypad digits, since EditingKeyCodes gave no
  // codes for them.
  return KeyPress{};
}

}  // namespace console
