// SPDX-License-Identifier: MIT
#include "tools/sync/run_merge.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "storage/year_file.h"
#include "tests/support/file_contents.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using diarix_sync::MergeExit;
using test_support::ReadBytes;
using test_support::WriteBytes;

// A year file of 1990 as zefra makes it.
std::vector<std::uint8_t> EmptyYear(int year = 1990) {
  // Zero bytes stand for unused lines: the merge treats such a record as an empty place that a
  // displaced line may take.
  return std::vector<std::uint8_t>(
      static_cast<std::size_t>(storage::GeneratedRecordCount(year)) * storage::kRecordSize, 0);
}

// Overwrites one whole record in memory. The month and year are fixed to January 1990, so `day`
// and `line` must exist there, and `file` must have the full size of that year, as the copy checks
// no bounds.
void SetLine(std::vector<std::uint8_t>& file, int day, int line, const char* text,
             const char* amount = "") {
  const auto record = storage::FormRecord(text, amount);
  const auto at =
      static_cast<std::size_t>(storage::RecordNumber(day, 1, 1990, line)) * storage::kRecordSize;
  std::copy(record.begin(), record.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
}

// The reverse of SetLine for the text alone, with the same fixed month and year. It reads a full
// record at the computed offset, so a caller checks the file's size first where the merge could
// have changed it.
std::string TextOf(const std::vector<std::uint8_t>& file, int day, int line) {
  const auto at =
      static_cast<std::size_t>(storage::RecordNumber(day, 1, 1990, line)) * storage::kRecordSize;
  storage::LineRecord record{};
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), record.size(), record.begin());
  return storage::SplitRecord(record).text.str();
}

class RunMergeTest : public ::testing::Test {
 protected:
  void Write(const std::vector<std::uint8_t>& base, const std::vector<std::uint8_t>& ours,
             const std::vector<std::uint8_t>& theirs) {
    WriteBytes(base_, base);
    WriteBytes(ours_, ours);
    WriteBytes(theirs_, theirs);
  }
  // 20 January with lines 2 to 14 in use on every side and line 1 changed differently on both:
  // theirs has no empty line to go to. Returns ours.
  std::vector<std::uint8_t> WriteFullDayConflict(const char* ours_text, const char* theirs_text,
                                                 const char* theirs_amount) {
    auto base = EmptyYear();
    for (int line = 2; line <= 14; ++line) SetLine(base, 20, line, "voll");
    auto ours = base;
    auto theirs = base;
    SetLine(ours, 20, 1, ours_text);
    SetLine(theirs, 20, 1, theirs_text, theirs_amount);
    Write(base, ours, theirs);
    // A test compares this with the file on disk to see that a refused merge left it alone.
    return ours;
  }
  // Both streams are emptied first, so a test that runs the command several times sees just the
  // last run's output.
  int Run(std::vector<std::string> arguments) {
    out_.str("");
    err_.str("");
    return diarix_sync::RunMerge(arguments, out_, err_, state_);
  }
  // The three files have names that say nothing about a year, so `name` goes along as the fourth
  // argument, and the merge takes from it the year whose size the files must have.
  int Merge(const char* name = "1990") {
    return Run({base_.string(), ours_.string(), theirs_.string(), name});
  }

  // Declared before the paths because members are initialised in this order and each path is built
  // from it. The state folder is named here but not made: the first rescued line has to bring it
  // into being.
  const test_support::TemporaryFolder temp_{"run_merge"};
  const fs::path base_ = temp_.path() / ".merge_file_base";
  const fs::path ours_ = temp_.path() / ".merge_file_ours";
  const fs::path theirs_ = temp_.path() / ".merge_file_theirs";
  const fs::path state_ = temp_.path() / "state";
  const fs::path rescue_ = state_ / "rescue.txt";
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(RunMergeTest, LinesOfBothSidesEndInOurs) {
  auto base = EmptyYear();
  SetLine(base, 2, 1, "Brot", "2.50");
  auto ours = base;
  auto theirs = base;
  SetLine(ours, 3, 1, "Kino");    // another day
  SetLine(theirs, 4, 1, "Zug");   // another day
  SetLine(ours, 2, 2, "Milch");   // another line of one day
  SetLine(theirs, 2, 3, "Eier");  //
  SetLine(ours, 5, 1, "Bus");     // one line, changed on both
  SetLine(theirs, 5, 1, "Taxi");  //
  Write(base, ours, theirs);

  EXPECT_EQ(Merge(), static_cast<int>(MergeExit::kClean)) << err_.str();
  const auto merged = ReadBytes(ours_);
  // Stops here on a wrong size, since TextOf would read past the end of a shorter file.
  ASSERT_EQ(merged.size(), base.size());
  EXPECT_EQ(TextOf(merged, 2, 1), "Brot");
  EXPECT_EQ(TextOf(merged, 2, 2), "Milch");
  EXPECT_EQ(TextOf(merged, 2, 3), "Eier");
  EXPECT_EQ(TextOf(merged, 3, 1), "Kino");
  EXPECT_EQ(TextOf(merged, 4, 1), "Zug");
  EXPECT_EQ(TextOf(merged, 5, 1), "Bus");   // ours stays in the line
  EXPECT_EQ(TextOf(merged, 5, 2), "Taxi");  // theirs takes the first empty one
  // A clean merge leaves no trace beside the merged file: the conflict on 5 January found an empty
  // line, so there was nothing to rescue.
  EXPECT_FALSE(fs::exists(rescue_));
  EXPECT_EQ(err_.str(), "");
}

TEST_F(RunMergeTest, ALineWithNoPlaceOnItsDayGoesToTheRescueFile) {
  WriteFullDayConflict("unsere Zeile", "ihre Zeile", "7");

  EXPECT_EQ(Merge(), static_cast<int>(MergeExit::kRescued));
  EXPECT_EQ(TextOf(ReadBytes(ours_), 20, 1), "unsere Zeile");
  const std::string rescued = test_support::ReadText(rescue_);
  EXPECT_NE(rescued.find("ihre Zeile"), std::string::npos) << rescued;
  EXPECT_NE(rescued.find("20.1.1990 line 1"), std::string::npos) << rescued;
  // Named on standard error too, with where it went.
  EXPECT_NE(err_.str().find("20.1.1990 line 1"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find(rescue_.string()), std::string::npos) << err_.str();
  // The same merge tried again (the first one was undone) adds nothing to the file.
  WriteFullDayConflict("unsere Zeile", "ihre Zeile", "7");
  EXPECT_EQ(Merge(), static_cast<int>(MergeExit::kRescued));
  // Comparing the whole text shows that the repeated line was recognised, not appended a second
  // time.
  EXPECT_EQ(test_support::ReadText(rescue_), rescued);
}

// A year made on both machines has no common version: git gives an empty base, and both
// machines, each merging the other's file into its own, must write the same bytes.
TEST_F(RunMergeTest, AnEmptyBaseMergesAlikeOnBothSides) {
  auto first = EmptyYear();
  auto second = EmptyYear();
  SetLine(first, 7, 1, "von a");
  SetLine(second, 7, 1, "von b");
  SetLine(second, 8, 1, "nur b");
  Write({}, first, second);
  ASSERT_EQ(Merge(), static_cast<int>(MergeExit::kClean)) << err_.str();
  // Kept in memory now, because the next Write puts the second machine's version over this result.
  const auto one_way = ReadBytes(ours_);
  Write({}, second, first);
  ASSERT_EQ(Merge(), static_cast<int>(MergeExit::kClean)) << err_.str();
  EXPECT_EQ(ReadBytes(ours_), one_way);
  EXPECT_EQ(TextOf(one_way, 8, 1), "nur b");
  // Here neither side may count as ours: "von a" comes first even when "von b" was in our file.
  // The order has to come from the lines themselves, unlike a merge with a filled base, where ours
  // keeps its line.
  EXPECT_EQ(TextOf(one_way, 7, 1) + "+" + TextOf(one_way, 7, 2), "von a+von b");
}

TEST_F(RunMergeTest, FilesThatAreNotYearFilesOfOneSizeLeaveOursAsItWas) {
  const auto year = EmptyYear();
  auto changed = year;
  SetLine(changed, 9, 1, "neu");
  // 700 bytes are ten whole records of 70, so the file is refused for its size and not for a
  // record cut short.
  const std::vector<std::uint8_t> short_file(700, 0);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> base, ours, theirs;
    const char* name;
  };
  // Each case breaks one condition: the sides differ, all three agree but are no year, a base that
  // is not empty has another size, or three equal files of 1990 are passed under the name of a
  // leap year, which needs more records.
  const std::vector<Case> cases = {
      {"theirs shorter", year, year, short_file, "1990"},
      {"ours no year file", short_file, short_file, short_file, "1990"},
      {"base of another size", short_file, year, changed, "1990"},
      {"a leap year's name", year, year, changed, "1992"},
  };
  for (const Case& c : cases) {
    Write(c.base, c.ours, c.theirs);
    EXPECT_EQ(Merge(c.name), static_cast<int>(MergeExit::kRefused)) << c.what;
    EXPECT_EQ(ReadBytes(ours_), c.ours) << c.what;
    EXPECT_NE(err_.str().find("not year files of one size"), std::string::npos) << err_.str();
  }
  // Ours and the base are still the valid files of the last case, and the name is 1990 again, so
  // the absent file is the one thing wrong.
  fs::remove(theirs_);
  EXPECT_EQ(Merge(), static_cast<int>(MergeExit::kRefused));
  EXPECT_NE(err_.str().find("THEIRS"), std::string::npos) << err_.str();
}

TEST_F(RunMergeTest, ARescueFileThatCannotBeWrittenMergesNothing) {
  const auto ours = WriteFullDayConflict("unsere", "ihre", "");
  // A regular file at this path means that rescue.txt cannot be made below it. The merge has a
  // line to rescue, so it must give up before touching ours; otherwise their line would be lost
  // from both places.
  test_support::WriteText(state_, "a file where the state folder should be");

  EXPECT_EQ(Merge(), static_cast<int>(MergeExit::kRefused));
  EXPECT_EQ(ReadBytes(ours_), ours);
  EXPECT_NE(err_.str().find("cannot write"), std::string::npos) << err_.str();
}

// diarix-sync learns from this file how each run of the driver ended.
TEST_F(RunMergeTest, TellsItsEndingWhenAsked) {
  const fs::path outcomes = temp_.path() / "outcomes";
  // The variable belongs to the whole process, so it is unset again before the check below, and
  // later tests in this program do not write to the file.
  ASSERT_EQ(::setenv("DIARIX_MERGE_OUTCOMES", outcomes.c_str(), 1), 0);
  const auto year = EmptyYear();
  Write(year, year, year);
  Merge();
  // One record of 70 bytes is no year, so this run is refused while the first, with three equal
  // files, is clean.
  Write(year, year, std::vector<std::uint8_t>(70, 0));
  Merge();
  ::unsetenv("DIARIX_MERGE_OUTCOMES");
  // Each run appends its exit status as a line of its own: 0 for the clean merge, then 3 for the
  // refusal.
  EXPECT_EQ(test_support::ReadText(outcomes), "0\n3\n");
}

TEST_F(RunMergeTest, CommandLine) {
  EXPECT_EQ(Run({"--help"}), 0);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(out_.str().rfind("Usage: diarix-merge BASE OURS THEIRS", 0), 0u);
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(out_.str().rfind("diarix-merge (diarix) ", 0), 0u);
  // Too few arguments (none, then two), too many (five), and an unknown option in front of three
  // names.
  for (const std::vector<std::string>& wrong : {std::vector<std::string>{},
                                                {"a", "b"},
                                                {"a", "b", "c", "d", "e"},
                                                {"--bogus", "a", "b", "c"}}) {
    EXPECT_EQ(Run(wrong), static_cast<int>(MergeExit::kUsage));
    EXPECT_NE(err_.str().find("Try 'diarix-merge --help'"), std::string::npos);
  }
}

}  // namespace
