// SPDX-License-Identifier: MIT
// The message box's text whole in every locale: SDL's box measures and draws its UTF-8 text in
// the locale it takes from the environment, where the C locale's characters end at the first
// umlaut ("Ein Tagebuch ist schon ge"). What the box's process prepares must hold every
// character of the English and the German texts.

#include "console/sdl/message_box.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "basics/translation.h"
#include "tests/support/message_language.h"

namespace console {
namespace {

// The characters of UTF-8 text: every byte that does not continue one.
std::size_t CodePoints(const std::string& utf8) {
  std::size_t count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

class MessageBoxLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
    std::setlocale(LC_ALL, "C");
  }
  // As the box's process in `lang` with nothing else set: prepared, then the locale SDL takes.
  static void PrepareAsTheBoxIn(const char* lang) {
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_CTYPE");
    ::setenv("LANG", lang, 1);
    std::setlocale(LC_ALL, "C");
    PrepareMessageBoxLocale();
    std::setlocale(LC_ALL, "");
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(MessageBoxLocaleTest, EveryCharacterOfTheTextConvertsUnderLangC) {
  const char* english = "A diary is already open (process 4711).\nPlease go on writing there.";
  std::string german =
      "Ein Tagebuch ist schon geöffnet (Prozess 4711).\nBitte dort weiterschreiben.";
  {
    // The catalogue's wording when there is one: what the box is handed in a German session.
    const test_support::GermanMessages messages;
    if (messages.Available()) {
      german = basics::Fill(basics::Tr("A diary is already open (process {1}).\n"
                                       "Please go on writing there."),
                            {"4711"});
    }
  }
  ASSERT_NE(german.find("geöffnet"), std::string::npos) << german;
  for (const char* lang : {"C", "POSIX", "de_DE.ISO-8859-1-that-is-missing"}) {
    SCOPED_TRACE(lang);
    PrepareAsTheBoxIn(lang);
    for (const std::string& text : {std::string(english), german}) {
      // What the locale makes of the bytes, character by character: all of them, or it stops.
      EXPECT_EQ(std::mbstowcs(nullptr, text.c_str(), 0), CodePoints(text)) << text;
    }
  }
}

}  // namespace
}  // namespace console
