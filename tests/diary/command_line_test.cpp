// SPDX-License-Identifier: MIT
// diarix's command line: the start day's two spellings and what getopt_long makes of the words.

#include "diary/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace diary {
namespace {

// A `year` of 0 makes the test expect an empty result; `month` and `day` are then not looked at.
struct DayCase {
  const char* text;
  int year, month, day;  // 0: refused
};

TEST(StartDayTest, TakesBothSpellingsOfAnExistingDayInTheDiarysYears) {
  // The accepted rows include both ends of the range, 01.01.1980 and 2100-12-31, and the refused
  // ones the days just outside it. 2000 has a 29 February because it divides by 400. The separator
  // fixes the field order, so 24-12-1990 and 1990.12.24 both fail, and each field needs its full
  // width in digits: 4.12.1990 fails for want of a leading zero.
  const DayCase cases[] = {
      {"24.12.1990", 1990, 12, 24}, {"1990-12-24", 1990, 12, 24},
      {"29.02.2000", 2000, 2, 29},  {"01.01.1980", 1980, 1, 1},
      {"2100-12-31", 2100, 12, 31}, {"1996-02-29", 1996, 2, 29},
      {"29.02.2100", 0, 0, 0},  // 2100 is no leap year
      {"31.04.1990", 0, 0, 0},      {"00.01.1990", 0, 0, 0},
      {"1990-00-10", 0, 0, 0},      {"1990-12-32", 0, 0, 0},
      {"31.12.1979", 0, 0, 0},      {"2101-01-01", 0, 0, 0},
      {"24.12.90", 0, 0, 0},        {"24-12-1990", 0, 0, 0},
      {"1990.12.24", 0, 0, 0},      {" 4.12.1990", 0, 0, 0},
      {"+4.12.1990", 0, 0, 0},      {"24.12.1990x", 0, 0, 0},
      {"4.12.1990", 0, 0, 0},       {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto day = ParseStartDay(c.text);
    if (c.year == 0) {
      EXPECT_FALSE(day.has_value()) << c.text;
      continue;
    }
    // A fatal check, because the lines below dereference the optional.
    ASSERT_TRUE(day.has_value()) << c.text;
    EXPECT_EQ(day->year, c.year) << c.text;
    EXPECT_EQ(day->month, c.month) << c.text;
    EXPECT_EQ(day->day, c.day) << c.text;
  }
}

// Parses `words` (without the program name) and answers it.
struct Answer {
  CommandLine command_line;
  int status = -1;
  std::string out, err;
};

// Takes the words by value because getopt_long wants a mutable argv; the copies also own the
// characters that `argv` points to during the parse.
Answer Parse(std::vector<std::string> words) {
  // getopt_long starts at index 1, so index 0 must be filled. Insert before collecting pointers:
  // it moves the strings, and earlier pointers could dangle.
  words.insert(words.begin(), "diarix");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  // The closing null follows the C convention for argv and is not counted in the argc passed
  // below.
  argv.push_back(nullptr);
  Answer a;
  a.command_line = ParseCommandLine(static_cast<int>(words.size()), argv.data());
  std::ostringstream out, err;
  a.status = AnswerCommandLine(a.command_line, out, err);
  a.out = out.str();
  a.err = err.str();
  return a;
}

TEST(CommandLineTest, DateInEveryFormGetoptTakes) {
  // Long and short option, each with its value as a separate word and attached to the option.
  for (const auto& words : std::vector<std::vector<std::string>>{{"--date", "24.12.1990"},
                                                                 {"--date=1990-12-24"},
                                                                 {"-d", "24.12.1990"},
                                                                 {"-d1990-12-24"}}) {
    const auto a = Parse(words);
    ASSERT_EQ(a.command_line.action, CommandLine::Action::kRun) << words[0];
    ASSERT_TRUE(a.command_line.start_day.has_value()) << words[0];
    EXPECT_EQ(a.command_line.start_day->year, 1990);
    EXPECT_EQ(a.command_line.start_day->month, 12);
    EXPECT_EQ(a.command_line.start_day->day, 24);
  }
  const auto plain = Parse({});
  EXPECT_EQ(plain.command_line.action, CommandLine::Action::kRun);
  EXPECT_FALSE(plain.command_line.start_day.has_value());
}

TEST(CommandLineTest, TerminalAsksForTheTerminalScreen) {
  EXPECT_FALSE(Parse({"--date", "24.12.1990"}).command_line.terminal);
  for (const auto& words :
       std::vector<std::vector<std::string>>{{"--terminal"},
                                             {"-t"},
                                             {"-t", "-d", "24.12.1990"},
                                             {"--date=24.12.1990", "--terminal"}}) {
    const auto a = Parse(words);
    ASSERT_EQ(a.command_line.action, CommandLine::Action::kRun) << words[0];
    EXPECT_TRUE(a.command_line.terminal) << words[0];
  }
  // The option takes no value, so attaching one is a usage error.
  EXPECT_EQ(Parse({"--terminal=yes"}).status, 2);
}

TEST(CommandLineTest, EachParseStartsAfreshAfterAWrongLine) {
  // getopt_long keeps its position in globals between calls. This line has four words, so scanning
  // ends at index 4; the next has three, and a scan resumed at 4 would miss its -d.
  EXPECT_EQ(Parse({"--date", "24.12.1990", "--bogus"}).status, 2);
  // A parser left in the middle of the last line would see nothing here, or a stale option.
  const auto a = Parse({"-d", "01.01.1991"});
  ASSERT_EQ(a.command_line.action, CommandLine::Action::kRun);
  EXPECT_EQ(a.command_line.start_day->year, 1991);
  EXPECT_EQ(Parse({"-h"}).command_line.action, CommandLine::Action::kHelp);
}

TEST(CommandLineTest, AnswersGoToTheRightStream) {
  const auto help = Parse({"--help", "--bogus"});  // help answers before the wrong option is seen
  EXPECT_EQ(help.status, 0);
  // With position 0, rfind can match only at the start, so this is a prefix test.
  EXPECT_EQ(help.out.rfind("Usage: diarix", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");

  // Correctly spelt but no existing day: the error must quote the word as typed and leave standard
  // output empty.
  const auto wrong = Parse({"--date", "30.02.1990"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_NE(wrong.err.find("'30.02.1990'"), std::string::npos) << wrong.err;
  EXPECT_NE(wrong.err.find("Try 'diarix --help'."), std::string::npos) << wrong.err;
}

}  // namespace
}  // namespace diary
