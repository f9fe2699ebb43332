// SPDX-License-Identifier: MIT
#pragma once
// The PC keyboard as ReadKey delivers it. A plain key is one byte; an extended key (function,
// cursor and editing keys, most Alt and Ctrl combinations) is the byte kExtended followed by its
// BIOS scan code. Byte values and scan codes overlap (27 is Esc as a byte and Alt+] as a scan
// code), so which table a value belongs to depends on whether kExtended came before it.

#include <cstdint>

namespace console::keys {

// ---- Bytes of plain keys ----------------------------------------------------------------------

inline constexpr std::uint8_t kExtended = 0;   // an extended key follows: its scan code comes next
inline constexpr std::uint8_t kCtrlA = 1;      // Ctrl with the letters A..Z gives 1..26
inline constexpr std::uint8_t kCtrlBreak = 3;  // also Ctrl+C; reaches ReadKey with breaks off
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kCtrlEnter = 10;  // line feed
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kCtrlR = 18;
inline constexpr std::uint8_t kCtrlT = 20;
inline constexpr std::uint8_t kEsc = 27;  // also Ctrl+[
inline constexpr std::uint8_t kCtrlBackslash = 28;
inline constexpr std::uint8_t kCtrlRightBracket = 29;
inline constexpr std::uint8_t kCtrlCaret = 30;       // Ctrl+6
inline constexpr std::uint8_t kCtrlUnderscore = 31;  // Ctrl+-
inline constexpr std::uint8_t kSpace = 32;
inline constexpr std::uint8_t kCtrlBackspace = 127;

// ---- Scan codes of extended keys (the byte after kExtended) -----------------------------------

inline constexpr std::uint8_t kAltEsc = 1;
inline constexpr std::uint8_t kCtrl2 = 3;  // Ctrl+2 (Ctrl+@), the NUL character of the PC
inline constexpr std::uint8_t kAltBackspace = 14;
inline constexpr std::uint8_t kShiftTab = 15;

// Alt with a character key: the key's scan code on the US keyboard.
inline constexpr std::uint8_t kAltQ = 16, kAltW = 17, kAltE = 18, kAltR = 19, kAltT = 20,
                              kAltY = 21, kAltU = 22, kAltI = 23, kAltO = 24, kAltP = 25,
                              kAltLeftBracket = 26, kAltRightBracket = 27;
inline constexpr std::uint8_t kAltA = 30, kAltS = 31, kAltD = 32, kAltF = 33, kAltG = 34,
                              kAltH = 35, kAltJ = 36, kAltK = 37, kAltL = 38, kAltSemicolon = 39,
                              kAltQuote = 40, kAltBackquote = 41;
inline constexpr std::uint8_t kAltBackslash = 43, kAltZ = 44, kAltX = 45, kAltC = 46, kAltV = 47,
                              kAltB = 48, kAltN = 49, kAltM = 50, kAltComma = 51, kAltPeriod = 52,
                              kAltSlash = 53;

// F1..F10 are consecutive in each of the four rows: kF1 + 4 is F5.
inline constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                              kF8 = 66, kF9 = 67, kF10 = 68;
inline constexpr std::uint8_t kShiftF1 = 84, kShiftF5 = 88, kShiftF10 = 93;
inline constexpr std::uint8_t kCtrlF1 = 94, kCtrlF7 = 100, kCtrlF8 = 101, kCtrlF9 = 102,
                              kCtrlF10 = 103;
inline constexpr std::uint8_t kAltF1 = 104, kAltF2 = 105, kAltF3 = 106, kAltF4 = 107, kAltF6 = 109,
                              kAltF8 = 111, kAltF9 = 112, kAltF10 = 113;
inline constexpr std::uint8_t kF11 = 133, kF12 = 134, kShiftF11 = 135, kShiftF12 = 136,
                              kCtrlF11 = 137, kCtrlF12 = 138, kAltF11 = 139, kAltF12 = 140;

// The cursor and editing block (and the keypad without Num Lock). Shift gives the same codes.
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kKeypad5 = 76,
                              kRight = 77, kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82,
                              kDelete = 83;
inline constexpr std::uint8_t kCtrlPrintScreen = 114, kCtrlLeft = 115, kCtrlRight = 116,
                              kCtrlEnd = 117, kCtrlPageDown = 118, kCtrlHome = 119;
// Alt with the digit row: 1..9 are consecutive, then 0, - and =.
inline constexpr std::uint8_t kAlt1 = 120, kAlt0 = 129, kAltMinus = 130, kAltEquals = 131;
inline constexpr std::uint8_t kCtrlPageUp = 132, kCtrlUp = 141, kCtrlDown = 145, kCtrlInsert = 146,
                              kCtrlDelete = 147, kCtrlTab = 148;
inline constexpr std::uint8_t kAltHome = 151, kAltUp = 152, kAltPageUp = 153, kAltLeft = 155,
                              kAltRight = 157, kAltEnd = 159, kAltDown = 160, kAltPageDown = 161,
                              kAltInsert = 162, kAltDelete = 163, kAltTab = 165;

}  // namespace console::keys
