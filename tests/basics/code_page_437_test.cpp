// SPDX-License-Identifier: MIT
#include "basics/code_page_437.h"

#include <gtest/gtest.h>

#include <set>

namespace basics {
namespace {

TEST(CodePage437, KnownCharacters) {
  struct Case {
    std::uint8_t byte;
    char32_t unicode;
  };
  // Low bytes and 127 stand for their graphic signs, not for control characters: 26 is an arrow.
  // Only 0 stays NUL. The two dots, 250 and 249, must not be mixed up.
  const Case cases[] = {
      {65, U'A'},       {132, U'ä'},      {148, U'ö'},      {129, U'ü'},      {142, U'Ä'},
      {153, U'Ö'},      {154, U'Ü'},      {225, U'ß'},      {250, U'\u00B7'}, {249, U'\u2219'},
      {26, U'\u2192'},  {22, U'\u25AC'},  {1, U'\u263A'},   {20, U'\u00B6'},  {21, U'\u00A7'},
      {127, U'\u2302'}, {155, U'\u00A2'}, {158, U'\u20A7'}, {169, U'\u2310'}, {201, U'\u2554'},
      {224, U'\u03B1'}, {230, U'\u00B5'}, {236, U'\u221E'}, {239, U'\u2229'}, {240, U'\u2261'},
      {254, U'\u25A0'}, {255, U'\u00A0'}, {0, U'\0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.unicode) << "byte " << int{c.byte};
    EXPECT_EQ(UnicodeToCp437(c.unicode), c.byte) << "byte " << int{c.byte};
  }
}

TEST(CodePage437, EveryByteHasItsOwnCharacterAndComesBack) {
  std::set<char32_t> seen;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const char32_t c = Cp437ToUnicode(byte);
    // insert gives false in second when an earlier byte already had this character, which would
    // make the way back ambiguous.
    EXPECT_TRUE(seen.insert(c).second) << "byte " << b << " repeats U+" << std::hex << int(c);
    EXPECT_EQ(UnicodeToCp437(c), byte) << "byte " << b;
  }
}

TEST(CodePage437, CharactersOutsideTheCodePageHaveNoByte) {
  for (char32_t c : {U'\u20AC', U'\u0142', U'\u00E3', U'\U0001F600', U'\uFFFD'}) {
    EXPECT_FALSE(UnicodeToCp437(c).has_value()) << std::hex << int(c);
  }
}

// These go one way only: beta becomes byte 225, which reads back as the sharp s, and mu becomes
// 230, which reads back as the micro sign U+00B5.
TEST(CodePage437, ControlCharactersAndLookAlikes) {
  EXPECT_EQ(UnicodeToCp437(U'\t'), 9);
  EXPECT_EQ(UnicodeToCp437(U'\r'), 13);
  EXPECT_EQ(UnicodeToCp437(U'\x1B'), 27);
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 225);  // beta
  EXPECT_EQ(UnicodeToCp437(U'\u03BC'), 230);  // mu
  EXPECT_EQ(UnicodeToCp437(U'\u2126'), 234);  // Ohm
}

TEST(CodePage437, Utf8OfEveryKindOfByte) {
  // The literal is split after \xE1 because a hex escape takes in every hex digit that follows,
  // and the "e" is one.
  EXPECT_EQ(Cp437ToUtf8("Stra\xE1"
                        "e \x84\x94\x81 \xFA \x01\x1A \x9C"),
            "Straße äöü · ☺→ £");
  EXPECT_EQ(Cp437ToUtf8(""), "");
  // Lengths: ASCII one byte, Latin two, symbols three.
  EXPECT_EQ(Cp437ToUtf8("A").size(), 1u);
  EXPECT_EQ(Cp437ToUtf8("\x84").size(), 2u);
  // 0xC9 is 201, the box corner U+2554; UTF-8 needs three bytes from U+0800 on.
  EXPECT_EQ(Cp437ToUtf8("\xC9").size(), 3u);
}

}  // namespace
}  // namespace basics
