// SPDX-License-Identifier: MIT
// The configuration file: splitting a command into words as a shell would, the lines of the
// file with their problems, where the file is looked for, and reading it.

#include "settings/configuration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "settings/shell_words.h"
#include "tests/support/temporary_folder.h"

namespace settings {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// An unquoted run of blanks only separates words, so a blank text gives no words at all, while ''
// or "" stands for a word that is there but empty.
TEST(ShellWords, SplitAsAShellSplitsWithoutExpanding) {
  struct Case {
    const char* text;
    Words words;
  };
  const Case cases[] = {
      {"lpt2pdf - --print", {"lpt2pdf", "-", "--print"}},
      {"  lp \t -d  Büro  ", {"lp", "-d", "Büro"}},
      {"", {}},
      {" \t ", {}},
      {"lp -d 'Drucker im Flur'", {"lp", "-d", "Drucker im Flur"}},
      {"lp -d \"Drucker im Flur\"", {"lp", "-d", "Drucker im Flur"}},
      {"a'b c'\"d e\"f", {"ab cd ef"}},  // quotes join into one word
      {"x '' \"\" y", {"x", "", "", "y"}},
      {"a\\ b c\\'d \\\"", {"a b", "c'd", "\""}},
      {"'a\\b' \"a\\b\" \"\\$\\`\\\"\\\\\"", {"a\\b", "a\\b", "$`\"\\"}},
      {"'it''s'", {"its"}},
      {"\"it's\" 'say \"x\"'", {"it's", "say \"x\""}},
      // Nothing is expanded: no variables, no globs, no home folder, no command substitution.
      {"echo $HOME ~ * `id` $(id) ; | &",
       {"echo", "$HOME", "~", "*", "`id`", "$(id)", ";", "|", "&"}},
      {"lp -d PDF # to the PDF printer", {"lp", "-d", "PDF"}},
      {"lp a#b '#c' \\#d", {"lp", "a#b", "#c", "#d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string problem;
    const auto words = SplitShellWords(c.text, &problem);
    // This has to be an ASSERT: the next line dereferences the optional, which is undefined when
    // the split failed.
    ASSERT_TRUE(words.has_value()) << problem;
    EXPECT_EQ(*words, c.words);
  }
}

TEST(ShellWords, AnOpenQuoteOrATrailingBackslashIsAnError) {
  // In the third text the splitter sees lp "a\" where the escaped quote does not close the string.
  // In the last one 'a' is closed and the quote before b is the open one.
  for (const char* text : {"lp 'Flur", "lp \"Flur", "lp \"a\\\"", "lp Flur\\", "'a'\"b"}) {
    SCOPED_TRACE(text);
    std::string problem;
    EXPECT_FALSE(SplitShellWords(text, &problem).has_value());
    EXPECT_FALSE(problem.empty());
  }
}

TEST(Configuration, KeyValueLinesCommentsAndBadLinesWithTheirNumbers) {
  const std::string text =
      "# diarix\n"
      "\n"
      "   # an indented comment\n"
      "print-command = lp -d first\n"
      "no equals sign here\n"
      "print-comand = typo\n"
      " = value without key\n"
      "Print-Command = keys are exact\n"
      "print-command = lpt2pdf 'open quote\n"
      "\tprint-command\t=\tlpt2pdf - --print\r\n"
      "last line without a line end = x";
  std::vector<ConfigurationProblem> problems;
  const Configuration c = ParseConfiguration(text, problems);
  // The last good print-command counts; the one with the open quote is ignored whole.
  EXPECT_EQ(c.print_command, (Words{"lpt2pdf", "-", "--print"}));
  std::vector<int> lines;
  for (const auto& p : problems) lines.push_back(p.line);
  EXPECT_EQ(lines, (std::vector<int>{5, 6, 7, 8, 9, 11}));
  ASSERT_EQ(problems.size(), 6u);
  EXPECT_NE(problems[1].what.find("print-comand"), std::string::npos) << problems[1].what;
  EXPECT_NE(problems[4].what.find("quote"), std::string::npos) << problems[4].what;
}

// The last valid line wins, and an empty value counts as valid: it sets the sync back to none
// without a problem. Values are compared exactly, so "Git" is reported and the default stays.
TEST(Configuration, SyncIsGitOrNone) {
  struct Case {
    const char* text;
    FolderSync sync;
    std::size_t problems;
  };
  const Case cases[] = {
      {"", FolderSync::kNone, 0},
      {"sync = git\n", FolderSync::kGit, 0},
      {"sync = git\nsync =\n", FolderSync::kNone, 0},
      {"sync = git\nsync = none\n", FolderSync::kNone, 0},
      {"sync = git\nsync = syncthing\n", FolderSync::kGit, 1},  // a bad line changes nothing
      {"sync = Git\n", FolderSync::kNone, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new list for each row, so the count below belongs to this text alone.
    std::vector<ConfigurationProblem> problems;
    EXPECT_EQ(ParseConfiguration(c.text, problems).sync, c.sync);
    EXPECT_EQ(problems.size(), c.problems);
  }
}

TEST(Configuration, DefaultsAndAnEmptyValue) {
  std::vector<ConfigurationProblem> problems;
  // An empty value takes back the command set on an earlier line, and neither text may report a
  // problem.
  EXPECT_TRUE(ParseConfiguration("", problems).print_command.empty());
  EXPECT_TRUE(
      ParseConfiguration("print-command = lp\nprint-command =\n", problems).print_command.empty());
  EXPECT_TRUE(problems.empty());
}

// The cast on nullptr in the loop gives the braced list a single element type; a bare nullptr
// beside string literals would not compile.
TEST(Configuration, PathFollowsXdgConfigHome) {
  EXPECT_EQ(ConfigurationPath("/x/conf", "/home/anna"), fs::path("/x/conf/diarix/diarix.conf"));
  // Unset, empty or relative: the variable does not count.
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/conf"}) {
    EXPECT_EQ(ConfigurationPath(xdg, "/home/anna"),
              fs::path("/home/anna/.config/diarix/diarix.conf"));
  }
  // Without a usable home folder the result is the empty path, which ReadConfiguration treats as a
  // missing file, without a message.
  EXPECT_EQ(ConfigurationPath(nullptr, nullptr), fs::path());
  EXPECT_EQ(ConfigurationPath(nullptr, ""), fs::path());
}

// Members are initialised in the order they are declared, so temp must stay before folder and
// folder before file.
struct ConfigurationFileFixture : ::testing::Test {
  const test_support::TemporaryFolder temp{"configuration"};
  const fs::path folder = temp.path();
  const fs::path file = folder / "diarix.conf";
  std::ostringstream errors;
};

TEST_F(ConfigurationFileFixture, AMissingFileIsTheDefaultsAndSilent) {
  EXPECT_TRUE(ReadConfiguration(file, errors).print_command.empty());
  EXPECT_TRUE(ReadConfiguration(fs::path(), errors).print_command.empty());
  // Both reads wrote to the same stream, so this one check covers the missing file and the empty
  // path.
  EXPECT_EQ(errors.str(), "");
}

TEST_F(ConfigurationFileFixture, BadLinesAreToldWithFileAndLineNumber) {
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is read below.
  std::ofstream(file) << "print-command = lpt2pdf - --print\ncolour = blue\n";
  EXPECT_EQ(ReadConfiguration(file, errors).print_command, (Words{"lpt2pdf", "-", "--print"}));
  EXPECT_EQ(errors.str(), file.string() + ":2: unknown key \"colour\", the line is ignored\n");
}

TEST_F(ConfigurationFileFixture, WhatCannotBeAConfigurationFileGivesTheDefaults) {
  // A named pipe must not hold the start-up, a folder or a huge file is not read.
  const fs::path fifo = folder / "fifo";
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a reader
  // that simply opened it would hang this test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(folder / "dir");
  // The first line is valid and the rest is one long comment, so only the size can be the reason
  // that print_command stays empty.
  std::ofstream(file) << "print-command = lp\n" << std::string(70'000, '#') << "\n";
  for (const fs::path& path : {fifo, folder / "dir", file}) {
    SCOPED_TRACE(path);
    std::ostringstream told;
    EXPECT_TRUE(ReadConfiguration(path, told).print_command.empty());
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the path.
    EXPECT_EQ(told.str().rfind(path.string() + ": ", 0), 0u) << told.str();
  }
}

}  // namespace
}  // namespace settings
