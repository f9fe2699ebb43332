// SPDX-License-Identifier: MIT
#include "basics/pascal_string.h"

#include <gtest/gtest.h>

#include <string>

namespace basics {
namespace {

using Short = PascalString<5>;

// The constructor and both forms of Append share one rule: a Short holds five characters, and what
// does not fit is dropped while the call still succeeds.
TEST(PascalString, StoringALongerTextKeepsItsFirstCharacters) {
  Short s("abcdefg");
  EXPECT_EQ(s, "abcde");
  EXPECT_EQ(s.size(), 5U);
  s.Append('x');
  EXPECT_EQ(s, "abcde");
  s.Assign("ab");
  // Two of the five places are taken, so "cde" still fits and "fg" is lost.
  s.Append("cdefg");
  EXPECT_EQ(s, "abcde");
  // Bytes above 127 (code page 437) are characters like any other.
  const Short high("\x81\xe1\xff");
  EXPECT_EQ(high.size(), 3U);
  // At counts from 1, so 3 is the last character. Where char is signed, 0xff would read as -1
  // without the cast.
  EXPECT_EQ(static_cast<unsigned char>(high.At(3)), 0xffU);
}

TEST(PascalString, CopyTakesNothingFromBeyondTheEnd) {
  const Short s("abc");
  EXPECT_EQ(s.Copy(1, 2), "ab");
  EXPECT_EQ(s.Copy(2, 10), "bc");
  EXPECT_EQ(s.Copy(3, 1), "c");
  EXPECT_EQ(s.Copy(4, 1), "");
  EXPECT_EQ(s.Copy(200, 5), "");
  EXPECT_EQ(Short().Copy(1, 1), "");
}

TEST(PascalString, InsertBeyondTheEndAppends) {
  struct Case {
    std::string start;
    std::size_t pos;
    std::string result;
  };
  const Case cases[] = {
      {"abc", 1, "xabc"},    {"abc", 2, "axbc"},    {"abc", 3, "abxc"},
      {"abc", 4, "abcx"},    {"abc", 99, "abcx"},   {"", 1, "x"},
      {"", 7, "x"},          {"abcde", 2, "axbcd"},  // a full string loses its last character
      {"abcde", 5, "abcdx"}, {"abcde", 6, "abcde"},  // appending to a full string does nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start + " at " + std::to_string(c.pos));
    Short s(c.start);
    // Inserting at 2 in "abcde" would give "axbcde", which is cut back to "axbcd". At 6 the new
    // character would itself be the sixth, so the text stays as it was.
    s.Insert(c.pos, 'x');
    EXPECT_EQ(s, c.result);
  }
}

TEST(PascalString, DeleteBeyondTheEndDoesNothing) {
  struct Case {
    std::size_t pos, count;
    std::string result;
  };
  const Case cases[] = {
      {1, 1, "bcd"},  {2, 2, "ad"},    {4, 1, "abc"},  {3, 10, "ab"},
      {5, 1, "abcd"}, {99, 3, "abcd"}, {2, 0, "abcd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pos) + ", " + std::to_string(c.count));
    Short s("abcd");
    // Position 3 with count 10 removes just "cd", while position 5 is already one past the end of
    // "abcd".
    s.Delete(c.pos, c.count);
    EXPECT_EQ(s, c.result);
  }
}

TEST(PascalString, TruncateKeepsTheFirstCharacters) {
  Short s("abcd");
  s.Truncate(9);
  EXPECT_EQ(s, "abcd");
  s.Truncate(2);
  EXPECT_EQ(s, "ab");
  EXPECT_EQ(s.Last(), 'b');
  s.Clear();
  EXPECT_TRUE(s.empty());
}

}  // namespace
}  // namespace basics
