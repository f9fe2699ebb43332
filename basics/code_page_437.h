// SPDX-License-Identifier: MIT
#pragma once
// Code page 437, the character set of the PC's screen and keyboard, and Unicode: the glyph
// font is chosen through it, keyboard text and command-line words are turned into its bytes,
// and exports turn its bytes into UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace basics {

// The character a byte shows on the PC screen. Bytes 1 to 31 and 127 are the screen's symbols
// (smileys, card suits, arrows, the house), not control characters; byte 0 is U+0000.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The byte that shows `code_point`, or nothing when code page 437 has no such character.
// U+0000 to U+007F give the byte of the same value (control characters stay what they are);
// a few look-alikes map too (Greek small beta to 225, micro and Greek mu to 230, Ohm to 234).
std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point);

// Every byte as the UTF-8 form of its character.
std::string Cp437ToUtf8(std::string_view bytes);

// UTF-8 text as code page 437 bytes; characters that code page 437 lacks, control characters
// and broken UTF-8 are dropped. What typed text (in a window or a terminal) and words from a
// command line become. `lacking`, when given, is set to the number of characters that code
// page 437 lacks (the euro sign, dashes, typographic quotes): typed, they are refused.
std::string Utf8ToCp437(std::string_view utf8, int* lacking = nullptr);

}  // namespace basics
