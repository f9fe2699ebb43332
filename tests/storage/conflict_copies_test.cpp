// SPDX-License-Identifier: MIT
// Sync tools' conflict copies of year files: which names are taken, that two machines merging
// the same pair write the same bytes, that the copy is kept as a backup and leaves the diary
// folder, and that a copy that is no year file of its year stays where it is.

#include "storage/conflict_copies.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/journal_files.h"
#include "storage/journal_format.h"
#include "storage/line_merge.h"
#include "storage/year_file.h"
#include "tests/support/file_contents.h"
#include "tests/support/power_cut_files.h"
#include "tests/support/temporary_folder.h"

namespace storage {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Problem = ConflictCopyOutcome::Problem;

TEST(ConflictCopies, TheSyncToolsNamesAndNothingLooser) {
  struct Case {
    const char* name;
    std::optional<std::string> year_file;
  };
  const std::vector<Case> cases = {
      {"1990.sync-conflict-20261225-101010-ABCDEFG", "1990"},
      {"1990.sync-conflict-20261225-101010", "1990"},
      {"1990 (conflicted copy 2026-12-25 101010)", "1990"},
      {"2026 (conflicted copy Anna Berg 2026-12-25 101010)", "2026"},
      {"1990_conflict-20261225-101010", "1990"},
      {"1990_conflict-anna-20261225-101010", "1990"},
      {"1990 (Anna's conflicted copy 2026-12-25)", "1990"},
      {"1990 (Anna Berg\xE2\x80\x99s conflicted copy 2026-12-25 (1))", "1990"},
      {"1990", std::nullopt},
      {"1990.sync-conflict-20261225-101010-ABCDEFG.tmp", std::nullopt},
      {"1990.sync-conflict-2026-101010-ABCDEFG", std::nullopt},
      {".syncthing.1990.tmp", std::nullopt},
      {"~syncthing~1990.tmp", std::nullopt},
      {"1990 (conflicted copy 2026-12-25)", std::nullopt},
      {"1990 (Anna's conflicted copy 2026-12-25).txt", std::nullopt},
      {"notes (conflicted copy 2026-12-25 101010)", std::nullopt},
      {"990 (conflicted copy 2026-12-25 101010)", std::nullopt},
      {"1990 (a/b's conflicted copy 2026-12-25)", std::nullopt},
      {"1582.sync-conflict-20261225-101010-ABCDEFG", std::nullopt},  // before the calendar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(YearFileOfConflictCopy(c.name), c.year_file);
  }
}

// The year file of 1990 with `lines` (record, text) over the generator's empty records.
Bytes YearFile(const std::vector<std::pair<int, std::string>>& lines) {
  Bytes bytes(static_cast<std::size_t>(GeneratedRecordCount(1990)) * kRecordSize, 0);
  for (const auto& [record, text] : lines) {
    const LineRecord line = FormRecord(text, "");
    std::copy(line.begin(), line.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(record) * kRecordSize);
  }
  return bytes;
}

std::string TextOf(const Bytes& file, int record) {
  LineRecord line{};
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(record) * kRecordSize, kRecordSize,
              line.begin());
  return std::string(SplitRecord(line).text.view());
}

class ConflictCopiesTest : public ::testing::Test {
 protected:
  ConflictCopiesTest() : temp_("conflict_copies") {}

  // One machine: its diary folder, its state folder's rescue file and its backups.
  struct Machine {
    std::filesystem::path diary, state, backups;
    std::unique_ptr<JournalFiles> rescue;
  };
  Machine MakeMachine(const std::string& name) {
    Machine m{temp_.path() / name / "diarix", temp_.path() / name / "state",
              temp_.path() / name / "state" / "conflicts", nullptr};
    std::filesystem::create_directories(m.diary);
    m.rescue = MakePosixJournalFiles(m.state);
    return m;
  }
  static std::vector<ConflictCopyOutcome> Merge(Machine& m) {
    return MergeConflictCopies(m.diary, m.backups, *m.rescue);
  }

  test_support::TemporaryFolder temp_;
};

constexpr const char* kSyncthing = "1990.sync-conflict-20261225-101010-ABCDEFG";
constexpr const char* kNextcloud = "1990 (conflicted copy 2026-12-25 101010)";

TEST_F(ConflictCopiesTest, TwoMachinesMergingThePairWriteTheSameBytes) {
  // Both started from a line on 1 January; each changed it and added one of its own; the
  // laptop also filled 2 January, where the desktop wrote a different line.
  std::vector<std::pair<int, std::string>> full_day;
  for (int line = 0; line < kLinesPerDay; ++line) full_day.push_back({14 + line, "Laptop"});
  auto laptop_lines = full_day;
  laptop_lines.push_back({0, "Laptop Neujahr"});
  laptop_lines.push_back({100, "nur Laptop"});
  const Bytes laptop = YearFile(laptop_lines);
  const Bytes desktop = YearFile({{0, "Desktop Neujahr"}, {14, "Desktop"}, {200, "nur Desktop"}});

  struct Case {
    const char* name;
    bool swapped;  // the second machine holds the versions the other way round
  };
  for (const Case& c : std::vector<Case>{{"the same pair", false}, {"the pair swapped", true}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(temp_.path() / "one");
    std::filesystem::remove_all(temp_.path() / "two");
    Machine one = MakeMachine("one");
    Machine two = MakeMachine("two");
    test_support::WriteBytes(one.diary / "1990", laptop);
    test_support::WriteBytes(one.diary / kSyncthing, desktop);
    test_support::WriteBytes(two.diary / "1990", c.swapped ? desktop : laptop);
    test_support::WriteBytes(two.diary / kSyncthing, c.swapped ? laptop : desktop);

    const auto first = Merge(one);
    const auto second = Merge(two);

    const Bytes merged = test_support::ReadBytes(one.diary / "1990");
    EXPECT_EQ(merged, test_support::ReadBytes(two.diary / "1990"));
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first[0].name, kSyncthing);
    EXPECT_EQ(first[0].year_file, "1990");
    EXPECT_EQ(first[0].problem, Problem::kNone);
    EXPECT_EQ(second[0].problem, Problem::kNone);
    // The record of "Laptop Neujahr" sorts first (by its shorter length byte) and keeps the
    // line; the desktop's moves to line 2.
    EXPECT_EQ(TextOf(merged, 0), "Laptop Neujahr");
    EXPECT_EQ(TextOf(merged, 1), "Desktop Neujahr");
    EXPECT_EQ(TextOf(merged, 100), "nur Laptop");
    EXPECT_EQ(TextOf(merged, 200), "nur Desktop");
    EXPECT_EQ(TextOf(merged, 14), "Laptop");
    EXPECT_EQ(first[0].moved, 1);
    EXPECT_EQ(first[0].rescued, 1);  // "Desktop" of the full 2 January
    EXPECT_NE(test_support::ReadText(one.state / "rescue.txt")
                  .find("(2.1.1990 line 1): merged from another version \"Desktop\""),
              std::string::npos);
    EXPECT_EQ(merged.size(), laptop.size());
    // The copy left the diary folder and is kept, byte for byte, in the backups.
    EXPECT_EQ(test_support::NamesIn(one.diary), std::vector<std::string>{"1990"});
    EXPECT_EQ(first[0].backup.parent_path(), one.backups);
    EXPECT_EQ(test_support::ReadBytes(first[0].backup), desktop);
    EXPECT_EQ(test_support::NamesIn(one.backups).size(), 1U);
    // Merged once: nothing is left to merge.
    EXPECT_TRUE(Merge(one).empty());
  }
}

TEST_F(ConflictCopiesTest, EveryCopyOfAYearIsMergedAndACopyThatIsNoYearFileStays) {
  Machine m = MakeMachine("one");
  test_support::WriteBytes(m.diary / "1990", YearFile({{0, "Datei"}}));
  test_support::WriteBytes(m.diary / kSyncthing, YearFile({{28, "Syncthing"}}));
  test_support::WriteBytes(m.diary / kNextcloud, YearFile({{42, "Nextcloud"}}));
  Bytes short_copy = YearFile({{56, "kurz"}});
  short_copy.resize(short_copy.size() - 1);
  const std::string damaged = "1990 (Anna's conflicted copy 2026-12-25)";
  test_support::WriteBytes(m.diary / damaged, short_copy);
  const std::string orphan = "1991.sync-conflict-20261225-101010-ABCDEFG";
  Bytes year_1991(static_cast<std::size_t>(GeneratedRecordCount(1991)) * kRecordSize, 0);
  test_support::WriteBytes(m.diary / orphan, year_1991);

  const auto outcomes = Merge(m);

  ASSERT_EQ(outcomes.size(), 4U);
  // In name order: the Dropbox and Nextcloud names sort before Syncthing's.
  EXPECT_EQ(outcomes[0].name, damaged);
  EXPECT_EQ(outcomes[0].problem, Problem::kNotAYearFile);
  EXPECT_EQ(outcomes[1].name, kNextcloud);
  EXPECT_EQ(outcomes[1].problem, Problem::kNone);
  EXPECT_EQ(outcomes[1].taken_in, 1);
  EXPECT_EQ(outcomes[2].name, kSyncthing);
  EXPECT_EQ(outcomes[2].problem, Problem::kNone);
  EXPECT_EQ(outcomes[3].name, orphan);
  EXPECT_EQ(outcomes[3].problem, Problem::kNoYearFile);
  const Bytes merged = test_support::ReadBytes(m.diary / "1990");
  EXPECT_EQ(TextOf(merged, 0), "Datei");
  EXPECT_EQ(TextOf(merged, 28), "Syncthing");
  EXPECT_EQ(TextOf(merged, 42), "Nextcloud");
  EXPECT_EQ(TextOf(merged, 56), "");
  // What is no year file of its year is left where it was, untouched.
  EXPECT_EQ(test_support::NamesIn(m.diary), (std::vector<std::string>{"1990", damaged, orphan}));
  EXPECT_EQ(test_support::ReadBytes(m.diary / damaged), short_copy);
  EXPECT_FALSE(std::filesystem::exists(m.state / "rescue.txt"));
}

TEST_F(ConflictCopiesTest, ABackupNeverReplacesAnother) {
  Machine m = MakeMachine("one");
  const Bytes copy = YearFile({{0, "zweite"}});
  test_support::WriteBytes(m.diary / "1990", YearFile({}));
  test_support::WriteBytes(m.diary / kSyncthing, copy);
  const auto first = Merge(m);
  ASSERT_EQ(first.size(), 1U);
  const std::filesystem::path kept = first[0].backup;
  // The same conflict brought back by the sync tool is kept once.
  test_support::WriteBytes(m.diary / kSyncthing, copy);
  const auto again = Merge(m);
  ASSERT_EQ(again.size(), 1U);
  EXPECT_EQ(again[0].problem, Problem::kNone);
  EXPECT_EQ(again[0].backup, kept);
  EXPECT_EQ(test_support::NamesIn(m.backups).size(), 1U);
  // Other bytes whose name is taken by something else take the next name.
  const Bytes other = YearFile({{0, "dritte"}});
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", Crc32(other));
  const std::filesystem::path taken = m.backups / (std::string(kSyncthing) + "." + crc);
  test_support::WriteBytes(taken, copy);
  test_support::WriteBytes(m.diary / kSyncthing, other);
  const auto third = Merge(m);
  ASSERT_EQ(third.size(), 1U);
  EXPECT_EQ(third[0].backup, std::filesystem::path(taken.string() + ".1"));
  EXPECT_EQ(test_support::ReadBytes(third[0].backup), other);
  EXPECT_EQ(test_support::ReadBytes(taken), copy);
  EXPECT_EQ(test_support::ReadBytes(kept), copy);
}

TEST_F(ConflictCopiesTest, ACopyWhoseBackupFailsStaysAndItsYearFileIsUntouched) {
  Machine m = MakeMachine("one");
  const Bytes year = YearFile({{0, "Datei"}});
  test_support::WriteBytes(m.diary / "1990", year);
  test_support::WriteBytes(m.diary / kSyncthing, YearFile({{28, "Kopie"}}));
  // The backup folder cannot be made: a file stands where it would go.
  std::filesystem::create_directories(m.state);
  test_support::WriteBytes(m.backups, Bytes{1});

  const auto outcomes = Merge(m);

  ASSERT_EQ(outcomes.size(), 1U);
  EXPECT_EQ(outcomes[0].problem, Problem::kFailed);
  EXPECT_NE(outcomes[0].failure, basics::IoResult::kOk);
  EXPECT_EQ(test_support::ReadBytes(m.diary / "1990"), year);
  EXPECT_TRUE(std::filesystem::exists(m.diary / kSyncthing));
}

TEST(ConflictCopiesPowerCut, ACutAnywhereLeavesTheCopyOrTheMergedYearAndItsBackup) {
  const Bytes year = YearFile({{0, "Datei"}});
  const Bytes copy = YearFile({{0, "Kopie"}, {28, "neu"}});
  Bytes merged = year;
  MergeYearFilesSymmetric(merged, copy);
  ASSERT_NE(merged, year);

  test_support::PowerCutFiles disk;
  disk.AddFolder("/drives/diarix");
  disk.AddFile("/drives/diarix/1990", year);
  disk.AddFile(std::string("/drives/diarix/") + kSyncthing, copy);
  const auto rescue = MakePosixJournalFiles("/state", disk);
  int cuts = 0;
  disk.SetAfterEachCall([&] {
    ++cuts;
    const test_support::PowerCutFiles after = disk.AfterPowerCut();
    const auto year_after = after.Contents("/drives/diarix/1990");
    ASSERT_TRUE(year_after == year || year_after == merged) << "call " << cuts;
    const auto copy_after = after.Contents(std::string("/drives/diarix/") + kSyncthing);
    if (copy_after) {
      ASSERT_EQ(*copy_after, copy) << "call " << cuts;
      return;
    }
    // The copy is gone only when the merged year and the backup are on the disk.
    ASSERT_EQ(year_after, merged) << "call " << cuts;
    bool kept = false;
    for (const std::string& name : after.NamesIn("/state/conflicts"))
      kept = kept || (name.rfind(std::string(kSyncthing) + ".", 0) == 0 &&
                      after.Contents("/state/conflicts/" + name) == copy);
    ASSERT_TRUE(kept) << "call " << cuts;
  });

  const auto outcomes =
      MergeConflictCopies({kSyncthing}, "/drives/diarix", "/state/conflicts", *rescue, disk);

  disk.SetAfterEachCall({});
  ASSERT_EQ(outcomes.size(), 1U);
  EXPECT_EQ(outcomes[0].problem, Problem::kNone);
  EXPECT_GT(cuts, 10);
  EXPECT_EQ(disk.AfterPowerCut().NamesIn("/drives/diarix"), std::vector<std::string>{"1990"});
  EXPECT_EQ(disk.AfterPowerCut().NamesIn("/state/conflicts").size(), 1U);
}

}  // namespace
}  // namespace storage
