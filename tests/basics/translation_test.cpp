// SPDX-License-Identifier: MIT
// The messages' language: placeholders filled in the translation's order, the catalogue found
// beside the program, and the German catalogue's forms for one and for many.

#include "basics/translation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "basics/io_result.h"
#include "tests/support/message_language.h"
#include "tests/support/temporary_folder.h"

namespace basics {
namespace {

TEST(Fill, PutsEachArgumentWhereItsNumberStands) {
  struct Case {
    const char* pattern;
    std::string filled;
  };
  const Case cases[] = {
      {"{1} of {2}", "a of b"},
      {"{2} vor {1}", "b vor a"},  // a translation that turns the order round
      {"{1} and {1}", "a and a"},  // one argument twice
      {"{3} stays", "{3} stays"},  // a number without an argument
      {"{x} {1", "{x} {1"},        // braces that are no placeholder
      {"ends in {", "ends in {"},
      {"", ""},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Fill(test.pattern, {"a", "b"}), test.filled) << test.pattern;
  }
  // An argument that holds a placeholder is not filled again.
  EXPECT_EQ(Fill("{1} {2}", {"{2}", "x"}), "{2} x");
}

TEST(Fill, CountedMessagesTakeTheCountAsTheFirstPlaceholder) {
  EXPECT_EQ(FillCounted("{1} line of {2}", "{1} lines of {2}", 1, {"1990"}), "1 line of 1990");
  EXPECT_EQ(FillCounted("{1} line of {2}", "{1} lines of {2}", 3, {"1990"}), "3 lines of 1990");
  EXPECT_EQ(FillCounted("{1} line", "{1} lines", 0), "0 lines");
}

class CatalogueFolderTest : public ::testing::Test {
 protected:
  void MakeCatalogue(const std::filesystem::path& locale_folder) {
    const auto folder = locale_folder / "de" / "LC_MESSAGES";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "diarix.mo") << "catalogue";
  }
  test_support::TemporaryFolder temp_{"catalogue"};
};

TEST_F(CatalogueFolderTest, IsFoundInShareLocaleAboveTheProgram) {
  const auto top = temp_.path();
  MakeCatalogue(top / "usr" / "share" / "locale");
  // An installed program, and one two folders below the top of a build tree.
  EXPECT_EQ(CatalogueFolder(top / "usr" / "bin" / "diarix"), top / "usr" / "share" / "locale");
  MakeCatalogue(top / "build" / "share" / "locale");
  EXPECT_EQ(CatalogueFolder(top / "build" / "tools" / "export" / "diarix-export"),
            top / "build" / "share" / "locale");
}

TEST_F(CatalogueFolderTest, WithoutOneNearbyTheInstalledPlaceIsTaken) {
  const auto top = temp_.path();
  // A locale folder without this program's catalogue is no catalogue folder.
  std::filesystem::create_directories(top / "share" / "locale" / "de" / "LC_MESSAGES");
  const auto found = CatalogueFolder(top / "bin" / "diarix");
  EXPECT_NE(found, top / "share" / "locale");
  EXPECT_TRUE(found.is_absolute()) << found;
  EXPECT_EQ(CatalogueFolder({}), found);
}

TEST(Messages, AreEnglishInTheCLocale) {
  EXPECT_STREQ(IoResultMeaning(IoResult::kPathNotFound), "Path not found");
  EXPECT_EQ(FillCounted("{1} page", "{1} pages", 2), "2 pages");
}

TEST(Messages, AreGermanInAGermanLocaleWithTheirPluralForms) {
  const test_support::GermanMessages german;
  if (!german.Available()) GTEST_SKIP() << "no de_DE.UTF-8 locale or catalogue for the tests";
  EXPECT_STREQ(IoResultMeaning(IoResult::kPathNotFound), "Pfad nicht gefunden");
  EXPECT_STREQ(Tr("January"), "Januar");
  const char* one = "diarix: {1} line of {2} written back from the journal";
  const char* many = "diarix: {1} lines of {2} written back from the journal";
  EXPECT_EQ(FillCounted(one, many, 1, {"1990"}),
            "diarix: 1 Zeile von 1990 aus dem Journal zurückgeschrieben");
  EXPECT_EQ(FillCounted(one, many, 2, {"1990"}),
            "diarix: 2 Zeilen von 1990 aus dem Journal zurückgeschrieben");
  EXPECT_EQ(FillCounted(one, many, 0, {"1990"}),
            "diarix: 0 Zeilen von 1990 aus dem Journal zurückgeschrieben");
  // A text the catalogue lacks stays as it is.
  EXPECT_STREQ(Tr("no such message"), "no such message");
}

}  // namespace
}  // namespace basics
