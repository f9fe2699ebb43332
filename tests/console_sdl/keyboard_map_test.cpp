// SPDX-License-Identifier: MIT
// Key presses in the window as the BIOS bytes the diary reads, and text input as code page 437.

#include "console/sdl/keyboard_map.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "console/keys.h"

namespace console {
namespace {

using namespace keys;

constexpr std::uint16_t kPlain = KMOD_NONE;
constexpr std::uint16_t kShift = KMOD_LSHIFT;
constexpr std::uint16_t kCtrl = KMOD_LCTRL;
constexpr std::uint16_t kAlt = KMOD_LALT;

std::vector<int> BytesOf(const KeyPress& press) {
  EXPECT_EQ(press.action, KeyAction::kBytes);
  return std::vector<int>(press.bytes.begin(), press.bytes.begin() + press.count);
}

// The key code that a physical key has on the US layout.
SDL_Keycode UsKey(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return SDLK_a + (scancode - SDL_SCANCODE_A);
  }
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return SDLK_1 + (scancode - SDL_SCANCODE_1);
  }
  switch (scancode) {
    case SDL_SCANCODE_0:
      return SDLK_0;
    case SDL_SCANCODE_MINUS:
      return SDLK_MINUS;
    case SDL_SCANCODE_EQUALS:
      return SDLK_EQUALS;
    case SDL_SCANCODE_LEFTBRACKET:
      return SDLK_LEFTBRACKET;
    case SDL_SCANCODE_SEMICOLON:
      return SDLK_SEMICOLON;
    case SDL_SCANCODE_SPACE:
      return SDLK_SPACE;
    case SDL_SCANCODE_RETURN:
      return SDLK_RETURN;
    case SDL_SCANCODE_ESCAPE:
      return SDLK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
      return SDLK_BACKSPACE;
    case SDL_SCANCODE_TAB:
      return SDLK_TAB;
    default:
      return SDL_SCANCODE_TO_KEYCODE(scancode);
  }
}

KeyPress Press(SDL_Scancode scancode, std::uint16_t modifiers) {
  return MapKeyDown(UsKey(scancode), scancode, modifiers);
}

// The extended keys of the diary's command table: the scan code must arrive after the 0, and
// upper-cased it is the character the command loop tests.
TEST(KeyboardMap, EveryExtendedKeyOfTheCommandTable) {
  struct Row {
    const char* name;
    SDL_Scancode scancode;
    std::uint16_t modifiers;
    int scan_code;
    char upper_cased;
  };
  const Row rows[] = {
      {"F1", SDL_SCANCODE_F1, kPlain, kF1, ';'},
      {"F2", SDL_SCANCODE_F2, kPlain, kF2, '<'},
      {"F3", SDL_SCANCODE_F3, kPlain, kF3, '='},
      {"F5", SDL_SCANCODE_F5, kPlain, kF5, '?'},
      {"F10", SDL_SCANCODE_F10, kPlain, kF10, 'D'},
      {"Insert", SDL_SCANCODE_INSERT, kPlain, kInsert, 'R'},
      {"Home", SDL_SCANCODE_HOME, kPlain, kHome, 'G'},
      {"End", SDL_SCANCODE_END, kPlain, kEnd, 'O'},
      {"Up", SDL_SCANCODE_UP, kPlain, kUp, 'H'},
      {"Down", SDL_SCANCODE_DOWN, kPlain, kDown, 'P'},
      {"Left", SDL_SCANCODE_LEFT, kPlain, kLeft, 'K'},
      {"Right", SDL_SCANCODE_RIGHT, kPlain, kRight, 'M'},
      {"Alt+F3", SDL_SCANCODE_F3, kAlt, kAltF3, 'J'},
      {"Shift+F1", SDL_SCANCODE_F1, kShift, kShiftF1, 'T'},
      {"Ctrl+Right", SDL_SCANCODE_RIGHT, kCtrl, kCtrlRight, 'T'},
      {"Alt+X", SDL_SCANCODE_X, kAlt, kAltX, '-'},
      {"Ctrl+F10", SDL_SCANCODE_F10, kCtrl, kCtrlF10, 'G'},
      {"Alt+F8", SDL_SCANCODE_F8, kAlt, kAltF8, 'O'},
      {"Ctrl+F8", SDL_SCANCODE_F8, kCtrl, kCtrlF8, 'E'},
      {"Ctrl+F9", SDL_SCANCODE_F9, kCtrl, kCtrlF9, 'F'},
      {"Alt+F1", SDL_SCANCODE_F1, kAlt, kAltF1, 'H'},
      {"Alt+F9", SDL_SCANCODE_F9, kAlt, kAltF9, 'P'},
      {"Alt+F4", SDL_SCANCODE_F4, kAlt, kAltF4, 'K'},
      {"Alt+F6", SDL_SCANCODE_F6, kAlt, kAltF6, 'M'},
      {"Ctrl+F7", SDL_SCANCODE_F7, kCtrl, kCtrlF7, 'D'},
      {"Ctrl+PrintScreen", SDL_SCANCODE_PRINTSCREEN, kCtrl, kCtrlPrintScreen, 'R'},
      // Keys the table leaves without a command still arrive as extended keys.
      {"F4", SDL_SCANCODE_F4, kPlain, kF4, '>'},
      {"F6", SDL_SCANCODE_F6, kPlain, kF6, '@'},
      {"F9", SDL_SCANCODE_F9, kPlain, kF9, 'C'},
      {"Page Up", SDL_SCANCODE_PAGEUP, kPlain, kPageUp, 'I'},
      {"Page Down", SDL_SCANCODE_PAGEDOWN, kPlain, kPageDown, 'Q'},
      {"Delete", SDL_SCANCODE_DELETE, kPlain, kDelete, 'S'},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<int> bytes = BytesOf(Press(row.scancode, row.modifiers));
    ASSERT_EQ(bytes, (std::vector<int>{kExtended, row.scan_code}));
    EXPECT_EQ(std::toupper(bytes[1]), row.upper_cased);
  }
}

TEST(KeyboardMap, FunctionKeysInAllFourForms) {
  // BIOS scan codes: F1..F10 from 59, Shift from 84, Ctrl from 94, Alt from 104; F11 and F12
  // from 133 (plain, Shift, Ctrl, Alt two apart).
  const SDL_Scancode keys[] = {SDL_SCANCODE_F1, SDL_SCANCODE_F2, SDL_SCANCODE_F3, SDL_SCANCODE_F4,
                               SDL_SCANCODE_F5, SDL_SCANCODE_F6, SDL_SCANCODE_F7, SDL_SCANCODE_F8,
                               SDL_SCANCODE_F9, SDL_SCANCODE_F10};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE("F" + std::to_string(i + 1));
    EXPECT_EQ(BytesOf(Press(keys[i], kPlain)), (std::vector<int>{kExtended, kF1 + i}));
    EXPECT_EQ(BytesOf(Press(keys[i], KMOD_RSHIFT)), (std::vector<int>{kExtended, kShiftF1 + i}));
    EXPECT_EQ(BytesOf(Press(keys[i], KMOD_RCTRL)), (std::vector<int>{kExtended, kCtrlF1 + i}));
    EXPECT_EQ(BytesOf(Press(keys[i], kAlt)), (std::vector<int>{kExtended, kAltF1 + i}));
    // Alt outranks Ctrl and Shift, Ctrl outranks Shift, as in the BIOS.
    EXPECT_EQ(BytesOf(Press(keys[i], kAlt | kCtrl | kShift)),
              (std::vector<int>{kExtended, kAltF1 + i}));
    EXPECT_EQ(BytesOf(Press(keys[i], kCtrl | kShift)), (std::vector<int>{kExtended, kCtrlF1 + i}));
  }
  EXPECT_EQ(BytesOf(Press(SDL_SCANCODE_F12, kPlain)), (std::vector<int>{kExtended, kF12}));
  EXPECT_EQ(BytesOf(Press(SDL_SCANCODE_F11, kShift)), (std::vector<int>{kExtended, kShiftF11}));
  EXPECT_EQ(BytesOf(Press(SDL_SCANCODE_F12, kShift)), (std::vector<int>{kExtended, kShiftF12}));
  EXPECT_EQ(BytesOf(Press(SDL_SCANCODE_F11, kCtrl)), (std::vector<int>{kExtended, kCtrlF11}));
  EXPECT_EQ(BytesOf(Press(SDL_SCANCODE_F12, kAlt)), (std::vector<int>{kExtended, kAltF12}));
}

TEST(KeyboardMap, CursorAndEditingBlockWithCtrlAndAlt) {
  struct Row {
    SDL_Scancode grey;
    SDL_Scancode keypad;
    int plain, ctrl, alt;
  };
  const Row rows[] = {
      {SDL_SCANCODE_HOME, SDL_SCANCODE_KP_7, kHome, kCtrlHome, kAltHome},
      {SDL_SCANCODE_UP, SDL_SCANCODE_KP_8, kUp, kCtrlUp, kAltUp},
      {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_KP_9, kPageUp, kCtrlPageUp, kAltPageUp},
      {SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4, kLeft, kCtrlLeft, kAltLeft},
      {SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6, kRight, kCtrlRight, kAltRight},
      {SDL_SCANCODE_END, SDL_SCANCODE_KP_1, kEnd, kCtrlEnd, kAltEnd},
      {SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2, kDown, kCtrlDown, kAltDown},
      {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_KP_3, kPageDown, kCtrlPageDown, kAltPageDown},
      {SDL_SCANCODE_INSERT, SDL_SCANCODE_KP_0, kInsert, kCtrlInsert, kAltInsert},
      {SDL_SCANCODE_DELETE, SDL_SCANCODE_KP_PERIOD, kDelete, kCtrlDelete, kAltDelete},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(SDL_GetScancodeName(row.grey));
    EXPECT_EQ(BytesOf(Press(row.grey, kPlain)), (std::vector<int>{kExtended, row.plain}));
    EXPECT_EQ(BytesOf(Press(row.grey, kShift)), (std::vector<int>{kExtended, row.plain}));
    EXPECT_EQ(BytesOf(Press(row.grey, kCtrl)), (std::vector<int>{kExtended, row.ctrl}));
    EXPECT_EQ(BytesOf(Press(row.grey, kAlt)), (std::vector<int>{kExtended, row.alt}));
    // Num Lock decides whether the grey keys' twins on the keypad move or type digits.
    EXPECT_EQ(BytesOf(Press(row.keypad, kPlain)), (std::vector<int>{kExtended, row.plain}));
    EXPECT_EQ(Press(row.keypad, KMOD_NUM).action, KeyAction::kText);
    // Shift turns it the other way, as on the PC.
    EXPECT_EQ(BytesOf(Press(row.keypad, KMOD_NUM | kShift)),
              (std::vector<int>{kExtended, row.plain}));
    EXPECT_EQ(Press(row.keypad, kShift).action, KeyAction::kText);
    // The grey keys do not care about Num Lock.
    EXPECT_EQ(BytesOf(Press(row.grey, KMOD_NUM)), (std::vector<int>{kExtended, row.plain}));
  }
}

TEST(KeyboardMap, ControlBytes) {
  struct Row {
    const char* name;
    SDL_Scancode scancode;
    std::uint16_t modifiers;
    std::vector<int> bytes;
    bool is_break;
  };
  const Row rows[] = {
      {"Enter", SDL_SCANCODE_RETURN, kPlain, {kEnter}, false},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NUM, {kEnter}, false},
      {"Shift+Enter", SDL_SCANCODE_RETURN, kShift, {kEnter}, false},
      {"Ctrl+Enter", SDL_SCANCODE_RETURN, kCtrl, {kCtrlEnter}, false},
      {"Esc", SDL_SCANCODE_ESCAPE, kPlain, {kEsc}, false},
      {"Backspace", SDL_SCANCODE_BACKSPACE, kPlain, {kBackspace}, false},
      {"Ctrl+Backspace", SDL_SCANCODE_BACKSPACE, kCtrl, {kCtrlBackspace}, false},
      {"Tab", SDL_SCANCODE_TAB, kPlain, {kTab}, false},
      {"Shift+Tab", SDL_SCANCODE_TAB, kShift, {kExtended, kShiftTab}, false},
      {"Ctrl+A", SDL_SCANCODE_A, kCtrl, {kCtrlA}, false},
      {"Ctrl+R", SDL_SCANCODE_R, kCtrl, {kCtrlR}, false},
      {"Ctrl+T", SDL_SCANCODE_T, KMOD_RCTRL, {kCtrlT}, false},
      {"Ctrl+Shift+Z", SDL_SCANCODE_Z, kCtrl | kShift, {26}, false},
      {"Ctrl+C", SDL_SCANCODE_C, kCtrl, {kCtrlBreak}, true},
      {"Ctrl+Break", SDL_SCANCODE_PAUSE, kCtrl, {kCtrlBreak}, true},
      {"Ctrl+_", SDL_SCANCODE_MINUS, kCtrl | kShift, {kCtrlUnderscore}, false},
      {"Ctrl+-", SDL_SCANCODE_MINUS, kCtrl, {kCtrlUnderscore}, false},
      {"Ctrl+[", SDL_SCANCODE_LEFTBRACKET, kCtrl, {kEsc}, false},
      {"Ctrl+2", SDL_SCANCODE_2, kCtrl, {kExtended, kCtrl2}, false},
      {"Ctrl+Space", SDL_SCANCODE_SPACE, kCtrl, {kSpace}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const KeyPress press = Press(row.scancode, row.modifiers);
    EXPECT_EQ(BytesOf(press), row.bytes);
    EXPECT_EQ(press.is_break, row.is_break);
  }
}

TEST(KeyboardMap, AltWithLettersDigitsAndPunctuation) {
  // Alt+letter gives the letter key's scan code, counted along the rows of the PC keyboard.
  const struct {
    const char* letters;
    int first_code;
  } rows[] = {{"qwertyuiop", kAltQ}, {"asdfghjkl", kAltA}, {"zxcvbnm", kAltZ}};
  for (const auto& row : rows) {
    for (int i = 0; row.letters[i] != '\0'; ++i) {
      const char letter = row.letters[i];
      SCOPED_TRACE(std::string("Alt+") + letter);
      const auto key = static_cast<SDL_Keycode>(letter);
      const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'a'));
      EXPECT_EQ(BytesOf(MapKeyDown(key, scancode, kAlt)),
                (std::vector<int>{kExtended, row.first_code + i}));
      // Shift and Ctrl with Alt change nothing.
      EXPECT_EQ(BytesOf(MapKeyDown(key, scancode, kAlt | kShift | kCtrl)),
                (std::vector<int>{kExtended, row.first_code + i}));
    }
  }
  const std::string digits = "1234567890";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    SCOPED_TRACE(std::string("Alt+") + digits[i]);
    const auto key = static_cast<SDL_Keycode>(digits[i]);
    const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i);  // 0 follows 9
    EXPECT_EQ(BytesOf(MapKeyDown(key, scancode, kAlt)),
              (std::vector<int>{kExtended, kAlt1 + static_cast<int>(i)}));
  }
  EXPECT_EQ(BytesOf(Press(SDL_SCANCODE_MINUS, kAlt)), (std::vector<int>{kExtended, kAltMinus}));
  EXPECT_EQ(BytesOf(Press(SDL_SCANCODE_EQUALS, kAlt)), (std::vector<int>{kExtended, kAltEquals}));
  EXPECT_EQ(BytesOf(Press(SDL_SCANCODE_BACKSPACE, kAlt)),
            (std::vector<int>{kExtended, kAltBackspace}));
}

TEST(KeyboardMap, LayoutDecidesWhichLetterAKeyIs) {
  // On a German keyboard the key where US has Y is the Z key: Alt and Ctrl go by the letter.
  EXPECT_EQ(BytesOf(MapKeyDown(SDLK_z, SDL_SCANCODE_Y, kAlt)),
            (std::vector<int>{kExtended, kAltZ}));
  EXPECT_EQ(BytesOf(MapKeyDown(SDLK_z, SDL_SCANCODE_Y, kCtrl)), (std::vector<int>{26}));
  // A letter the US keyboard lacks gives nothing with Alt or Ctrl, and types with neither.
  constexpr SDL_Keycode kUmlautA = 0xE4;
  EXPECT_EQ(MapKeyDown(kUmlautA, SDL_SCANCODE_APOSTROPHE, kAlt).action, KeyAction::kNothing);
  EXPECT_EQ(MapKeyDown(kUmlautA, SDL_SCANCODE_APOSTROPHE, kCtrl).action, KeyAction::kNothing);
  EXPECT_EQ(MapKeyDown(kUmlautA, SDL_SCANCODE_APOSTROPHE, kShift).action, KeyAction::kText);
}

TEST(KeyboardMap, CharactersAreLeftToTextInput) {
  for (const SDL_Scancode scancode :
       {SDL_SCANCODE_A, SDL_SCANCODE_1, SDL_SCANCODE_SPACE, SDL_SCANCODE_MINUS,
        SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_SEMICOLON}) {
    SCOPED_TRACE(SDL_GetScancodeName(scancode));
    EXPECT_EQ(Press(scancode, kPlain).action, KeyAction::kText);
    EXPECT_EQ(Press(scancode, kShift | KMOD_CAPS).action, KeyAction::kText);
    // AltGr, reported as the mode key, types characters such as @ and { on many layouts.
    EXPECT_EQ(Press(scancode, KMOD_MODE).action, KeyAction::kText);
  }
  // Ctrl with a key that has no control byte gives nothing, and its text must not slip through.
  EXPECT_EQ(Press(SDL_SCANCODE_1, kCtrl).action, KeyAction::kNothing);
  EXPECT_EQ(Press(SDL_SCANCODE_SEMICOLON, kCtrl).action, KeyAction::kNothing);
}

TEST(KeyboardMap, RightAltMayBeAltGr) {
  const KeyPress q = Press(SDL_SCANCODE_Q, KMOD_RALT);
  EXPECT_EQ(BytesOf(q), (std::vector<int>{kExtended, kAltQ}));
  EXPECT_TRUE(q.alt_gr_possible);
  EXPECT_FALSE(Press(SDL_SCANCODE_Q, kAlt).alt_gr_possible);
  // With the left Alt held too it is plain Alt.
  EXPECT_FALSE(Press(SDL_SCANCODE_Q, KMOD_RALT | kAlt).alt_gr_possible);
  // Function and cursor keys are not characters: right Alt is Alt for them.
  EXPECT_FALSE(Press(SDL_SCANCODE_F3, KMOD_RALT).alt_gr_possible);
  EXPECT_EQ(BytesOf(Press(SDL_SCANCODE_F3, KMOD_RALT)), (std::vector<int>{kExtended, kAltF3}));
}

TEST(KeyboardMap, WindowKeys) {
  EXPECT_EQ(Press(SDL_SCANCODE_F11, kPlain).action, KeyAction::kToggleFullscreen);
  EXPECT_EQ(Press(SDL_SCANCODE_RETURN, kAlt).action, KeyAction::kToggleFullscreen);
  EXPECT_EQ(Press(SDL_SCANCODE_KP_ENTER, KMOD_RALT).action, KeyAction::kToggleFullscreen);
  EXPECT_EQ(Press(SDL_SCANCODE_PRINTSCREEN, kPlain).action, KeyAction::kScreenshot);
  EXPECT_EQ(Press(SDL_SCANCODE_PRINTSCREEN, kShift).action, KeyAction::kScreenshot);
  EXPECT_EQ(Press(SDL_SCANCODE_PAUSE, kPlain).action, KeyAction::kNothing);
}

TEST(TextInput, Utf8BecomesCodePage437) {
  struct Row {
    const char* utf8;
    std::string cp437;
  };
  const Row rows[] = {
      {"a", "a"},
      {"\xC3\xA4", "\x84"},  // ä
      {"\xC3\x9F", "\xE1"},  // ß
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       "Gr\x81\xE1"
       "e"},                                         // Grüße
      {"\xC3\x84\xC3\x96\xC3\x9C", "\x8E\x99\x9A"},  // ÄÖÜ
      {"\xC2\xBD\xC2\xB0", "\xAB\xF8"},              // ½°
      {"\xE2\x96\x91", "\xB0"},                      // ░ (three bytes)
      {"\xE2\x82\xAC", ""},                          // € is not in code page 437
      {"a\xE2\x82\xAC"
       "b",
       "ab"},
      {"\xF0\x9F\x98\x80"
       "x",
       "x"},  // an emoji (four bytes) is dropped
      {"\xC3"
       "a",
       "a"},  // a broken sequence, then a letter
      {"\xE2\x82"
       "b",
       "b"},
      {"\x80\xBF"
       "c",
       "c"},                 // stray continuation bytes
      {"\xC0\xA1", ""},      // overlong "!"
      {"\xED\xA0\x80", ""},  // a surrogate
      {"\xC3", ""},          // cut off at the end
      {"\t\x7F"
       "d",
       "d"},  // control characters
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.utf8);
    EXPECT_EQ(Utf8ToCp437(row.utf8), row.cp437);
  }
}

// Characters a keyboard types that code page 437 lacks are counted, so that the window refuses
// them with a beep; broken UTF-8 and control characters are no typed characters and are not.
TEST(KeyboardMap, CharactersCodePage437LacksAreCounted) {
  const struct {
    const char* utf8;
    const char* cp437;
    int lacking;
  } rows[] = {
      {"\xE2\x82\xAC", "", 1},  // the euro sign
      {"a\xE2\x80\x93"
       "b",
       "ab", 1},                                      // an en dash between letters
      {"\xE2\x80\x9CHallo\xE2\x80\x9D", "Hallo", 2},  // typographic quotes
      {"\xC3\xA4", "\x84", 0},                        // a code page 437 letter
      {"\xC0\xA1\t", "", 0},                          // broken UTF-8 and a control character
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.utf8);
    int lacking = -1;
    EXPECT_EQ(Utf8ToCp437(row.utf8, &lacking), row.cp437);
    EXPECT_EQ(lacking, row.lacking);
  }
}

}  // namespace
}  // namespace console
