// SPDX-License-Identifier: MIT
// The words a search finds in a line's text: case folded over code page 437, ß and ss alike,
// every word somewhere, and the words of the diary's prompt split at blanks.

#include "storage/word_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace storage {
namespace {

TEST(WordSearch, FindsEveryWordCaseFoldedOverCodePage437) {
  // Code page 437: 0x84 ä, 0x8E Ä, 0x94 ö, 0x99 Ö, 0x81 ü, 0x9A Ü, 0xE1 ß, 0x82 é, 0x90 É.
  struct Case {
    const char* name;
    std::vector<std::string> words;
    const char* text;
    bool found;
  };
  const std::vector<Case> cases = {
      {"plain", {"kuchen"}, "Kaffee und Kuchen", true},
      {"capitals asked", {"KAFFEE"}, "Kaffee und Kuchen", true},
      {"inside a word", {"fee"}, "Kaffee", true},
      {"not there", {"tee"}, "Kaffee", false},
      {"a umlaut",
       {"b\x84"},
       "B\x8E"
       "CKER",
       true},
      {"o umlaut", {"\x99L"}, "\x94l wechseln", true},
      {"u umlaut", {"m\x81ller"}, "M\x9ALLER", true},
      {"umlaut is not its vowel", {"muller"}, "M\x81ller", false},
      {"e acute", {"caf\x82"}, "CAF\x90", true},
      {"sharp s finds ss",
       {"stra\xe1"
        "e"},
       "Strasse 12",
       true},
      {"ss finds sharp s",
       {"strasse"},
       "Stra\xe1"
       "e 12",
       true},
      {"SS finds sharp s",
       {"STRASSE"},
       "Stra\xe1"
       "e 12",
       true},
      {"sharp s is no single s",
       {"stra\xe1"
        "e"},
       "Strase",
       false},
      {"several words in any order", {"kuchen", "kaffee"}, "Kaffee und Kuchen", true},
      {"one word of several missing", {"kuchen", "tee"}, "Kaffee und Kuchen", false},
      {"a word with a blank", {"und k"}, "Kaffee und Kuchen", true},
      {"a blank text holds no word", {"a"}, "     ", false},
      {"a blank word in a blank text", {" "}, "     ", true},
      {"an empty text", {"a"}, "", false},
      {"an empty word is everywhere", {""}, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WordSearch(c.words).Matches(c.text), c.found);
  }
}

TEST(WordSearch, FoldsOnlyLettersThatHaveASmallForm) {
  EXPECT_EQ(FoldForSearch("AZaz09 \x8E\x99\x9A\x80\x90\x92\x8F\xA5"),
            "azaz09 \x84\x94\x81\x87\x82\x91\x86\xA4");
  EXPECT_EQ(FoldForSearch("\xe1\xe1"), "ssss");
  // Box lines, Greek and the like stay as they are.
  EXPECT_EQ(FoldForSearch("\xC4\xB3\xE0\xE2"), "\xC4\xB3\xE0\xE2");
}

TEST(WordSearch, ATextOfFullLengthIsSearchedToItsEnd) {
  // A record's 69 characters, all sharp s: twice as many when folded.
  const std::string text(69, '\xe1');
  EXPECT_TRUE(WordSearch({std::string(138, 's')}).Matches(text));
  EXPECT_TRUE(WordSearch({"ende"}).Matches(std::string(65, 'a') + "Ende"));
}

TEST(SplitWords, TakesThePiecesBetweenBlanks) {
  EXPECT_EQ(SplitWords("  Kaffee   und Kuchen "),
            (std::vector<std::string>{"Kaffee", "und", "Kuchen"}));
  EXPECT_EQ(SplitWords("eins"), (std::vector<std::string>{"eins"}));
  EXPECT_TRUE(SplitWords("").empty());
  EXPECT_TRUE(SplitWords("    ").empty());
}

}  // namespace
}  // namespace storage
