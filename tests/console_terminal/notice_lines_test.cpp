// SPDX-License-Identifier: MIT
// The notice box's text on the terminal: UTF-8 decoded, lines broken at blanks within the box's
// width, paths longer than it cut where the width ends, the paragraphs' empty lines kept.

#include "console/terminal/notice_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

using Lines = std::vector<std::u32string>;

TEST(NoticeLines, BreaksAtBlanksKeepsEmptyLinesAndCutsLongWords) {
  struct Case {
    const char* name;
    const char* text;
    int width;
    Lines lines;
  };
  const Case cases[] = {
      {"fits", "1 Zeile", 10, {U"1 Zeile"}},
      {"exactly the width", "12345 7890", 10, {U"12345 7890"}},
      {"broken at the last blank that fits", "eins zwei drei", 10, {U"eins zwei", U"drei"}},
      {"blanks at the break dropped", "eins   zwei", 5, {U"eins", U"zwei"}},
      {"a paragraph's empty line kept", "a\n\nb", 10, {U"a", U"", U"b"}},
      {"a path longer than the width cut", "/tmp/abc/def", 5, {U"/tmp/", U"abc/d", U"ef"}},
      {"umlauts count as one", "Bücher für", 6, {U"Bücher", U"für"}},
      {"empty", "", 10, {U""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrapNoticeText(c.text, c.width), c.lines);
  }
}

TEST(NoticeLines, DecodesUtf8AndMarksWhatIsNot) {
  EXPECT_EQ(DecodeUtf8("Stra\xC3\x9F"
                       "e \xE2\x86\x92 \xF0\x9F\x93\x94"),
            U"Straße → 📔");
  // A lone continuation byte, a lead byte cut off at the end, Latin-1 bytes.
  EXPECT_EQ(DecodeUtf8("a\x80"
                       "b"),
            U"a\uFFFDb");
  EXPECT_EQ(DecodeUtf8("ab\xE2\x86"), U"ab\uFFFD\uFFFD");
  EXPECT_EQ(DecodeUtf8("K\xE4se"), U"K\uFFFDse");
}

}  // namespace
}  // namespace console
