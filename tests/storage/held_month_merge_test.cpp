// SPDX-License-Identifier: MIT
// The month held when its year file changes on the disk while it is held, as another machine's
// lines arrive through a sync tool: a save merges instead of overwriting, starts over when the
// file is renamed over under it, and TakeInChanges brings the other machine's lines in.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/held_month.h"
#include "storage/journal.h"
#include "storage/journal_files.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/file_contents.h"
#include "tests/support/temporary_folder.h"

namespace storage {
namespace {

using basics::IoResult;
using Op = FaultyFileSystem::Operation;
using Bytes = std::vector<std::uint8_t>;

constexpr int kYear = 1990;

MonthOfFile February() {
  MonthOfFile m{2, kYear, kYear, {}};
  m.file_name.Assign(std::to_string(kYear));
  return m;
}

std::size_t Offset(int day, int line) {
  return static_cast<std::size_t>(RecordNumber(day, 2, kYear, line)) * kRecordSize;
}

class HeldMonthMergeTest : public ::testing::Test {
 protected:
  HeldMonthMergeTest()
      : temp_("held_month_merge"),
        folder_(temp_.path() / "drive_c" / "diarix"),
        posix_(MakePosixFileSystem()),
        journal_files_(MakePosixJournalFiles(temp_.path() / "state")),
        journal_(*journal_files_),
        faulty_(*posix_),
        held_(faulty_, folder_, &journal_) {
    std::filesystem::create_directories(folder_);
    // A year file the diary has saved before: every line the separator alone.
    const LineRecord empty = FormRecord("", "");
    for (int i = 0; i < GeneratedRecordCount(kYear); ++i)
      file_.insert(file_.end(), empty.begin(), empty.end());
    test_support::WriteBytes(Path(), file_);
  }

  std::filesystem::path Path() const { return folder_ / std::to_string(kYear); }
  Bytes Disk() const { return test_support::ReadBytes(Path()); }
  static void Put(Bytes& file, int day, int line, std::string_view text) {
    const LineRecord record = FormRecord(text, "");
    std::copy(record.begin(), record.end(),
              file.begin() + static_cast<std::ptrdiff_t>(Offset(day, line)));
  }
  static std::string TextAt(const Bytes& file, int day, int line) {
    LineRecord record{};
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(Offset(day, line)), kRecordSize,
                record.begin());
    return std::string(SplitRecord(record).text.view());
  }
  // Another machine's version arrives: written in place, or renamed over the file as a sync tool
  // does (a new inode).
  void Arrive(const Bytes& bytes, bool renamed) {
    if (!renamed) {
      test_support::WriteBytes(Path(), bytes);
      return;
    }
    const auto temporary = folder_ / ".1990.tmp";
    test_support::WriteBytes(temporary, bytes);
    std::filesystem::rename(temporary, Path());
  }
  void Type(int day, int line, std::string_view text) { Type(held_, day, line, text); }
  static void Type(HeldMonth& held, int day, int line, std::string_view text) {
    const DiaryLine before = held.Line(day, line);
    held.Line(day, line).text.Assign(text);
    ASSERT_EQ(held.TakeLine(day, line, before), HeldMonth::Taken::kJournaled);
  }
  std::string Rescued() const {
    const auto path = temp_.path() / "state" / "rescue.txt";
    return std::filesystem::exists(path) ? test_support::ReadText(path) : std::string();
  }

  test_support::TemporaryFolder temp_;
  std::filesystem::path folder_;
  std::unique_ptr<FileSystem> posix_;
  std::unique_ptr<JournalFiles> journal_files_;
  Journal journal_;
  FaultyFileSystem faulty_;
  HeldMonth held_;
  Bytes file_;
};

TEST_F(HeldMonthMergeTest, ASaveKeepsWhatAnotherMachineWroteMeanwhile) {
  struct Case {
    const char* name;
    bool full_day;  // lines 2..14 of 3 February in use since before the read
    int other_day, other_line;
    bool renamed;
    // Where the other machine's line "Dort" ends: in the file and the book, or rescued.
    int dort_day, dort_line;
    int taken_in, moved, unplaced, writes;
  };
  const std::vector<Case> cases = {
      {"a line of another day", false, 10, 1, false, 10, 1, 1, 0, 0, 1},
      {"a line of another day, renamed in", false, 10, 1, true, 10, 1, 1, 0, 0, 1},
      {"the same line changed differently", false, 3, 1, true, 3, 2, 1, 1, 0, 2},
      {"the same line on a full day", true, 3, 1, false, 0, 0, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes start = file_;
    if (c.full_day) {
      for (int line = 2; line <= kLinesPerDay; ++line)
        Put(start, 3, line, "voll" + std::to_string(line));
    }
    Put(start, 3, 1, "Alt");
    test_support::WriteBytes(Path(), start);
    ASSERT_EQ(held_.Load(February()), IoResult::kOk);
    Type(3, 1, "Hier");

    Bytes other = start;
    Put(other, c.other_day, c.other_line, "Dort");
    Arrive(other, c.renamed);
    const int writes_before = faulty_.Calls(Op::kWrite);
    const HeldMonth::SaveResult saved = held_.Save();

    ASSERT_EQ(saved.written, IoResult::kOk);
    EXPECT_EQ(saved.restarts, 0);
    EXPECT_EQ(saved.taken_in, c.taken_in);
    EXPECT_EQ(saved.moved, c.moved);
    EXPECT_EQ(saved.unplaced, c.unplaced);
    // Only the records that differ from the file now are written.
    EXPECT_EQ(faulty_.Calls(Op::kWrite) - writes_before, c.writes);
    const Bytes disk = Disk();
    EXPECT_EQ(disk.size(), start.size());
    EXPECT_EQ(TextAt(disk, 3, 1), "Hier");
    EXPECT_EQ(held_.Line(3, 1).text, "Hier");
    if (c.dort_day != 0) {
      EXPECT_EQ(TextAt(disk, c.dort_day, c.dort_line), "Dort");
      EXPECT_EQ(held_.Line(c.dort_day, c.dort_line).text, "Dort");
      EXPECT_EQ(Rescued(), "");
    } else {
      EXPECT_EQ(Rescued(),
                "drive_c/diarix/1990 record 462 (3.2.1990 line 1): merged from another version "
                "\"Dort\" \"\"; no empty line was left on its day\n");
    }
    EXPECT_TRUE(journal_.Empty());
    // Nothing else of the file changed.
    Bytes expected = other;
    Put(expected, 3, 1, "Hier");
    if (c.dort_day != 0 && c.dort_day * 100 + c.dort_line != c.other_day * 100 + c.other_line)
      Put(expected, c.dort_day, c.dort_line, "Dort");
    EXPECT_EQ(disk, expected);
    // The next save has nothing to write.
    const int writes_after = faulty_.Calls(Op::kWrite);
    ASSERT_EQ(held_.Save().written, IoResult::kOk);
    EXPECT_EQ(faulty_.Calls(Op::kWrite), writes_after);
    std::filesystem::remove(temp_.path() / "state" / "rescue.txt");
  }
}

TEST_F(HeldMonthMergeTest, AFileRenamedOverWhileItIsSavedIsSavedAgain) {
  struct Case {
    const char* name;
    int identity_call;  // 1: the open file's; 2: the name's before writing; 3: after the sync
  };
  const std::vector<Case> cases = {
      {"between the read and the write", 2},
      {"after the write, which went into the old file", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::WriteBytes(Path(), file_);
    FaultyFileSystem files(*posix_);
    HeldMonth held(files, folder_, &journal_);
    ASSERT_EQ(held.Load(February()), IoResult::kOk);
    Type(held, 3, 1, "Hier");

    Bytes other = file_;
    Put(other, 20, 5, "Neu");
    files.RunBeforeNth(Op::kIdentity, c.identity_call, [&] { Arrive(other, true); });
    const HeldMonth::SaveResult saved = held.Save();

    ASSERT_EQ(saved.written, IoResult::kOk);
    EXPECT_EQ(saved.restarts, 1);
    const Bytes disk = Disk();
    EXPECT_EQ(TextAt(disk, 3, 1), "Hier");
    EXPECT_EQ(TextAt(disk, 20, 5), "Neu");
    EXPECT_EQ(held.Line(20, 5).text, "Neu");
    EXPECT_TRUE(journal_.Empty());
  }
}

TEST_F(HeldMonthMergeTest, AFileRenamedOverAtEveryTryIsNotSavedAndKeepsTheJournal) {
  FaultyFileSystem files(*posix_);
  HeldMonth held(files, folder_, &journal_);
  ASSERT_EQ(held.Load(February()), IoResult::kOk);
  Type(held, 3, 1, "Hier");
  // Each try asks for the open file's identity, then the name's: a new version before each
  // second one.
  for (int n = 2; n <= 40; n += 2)
    files.RunBeforeNth(Op::kIdentity, n, [&] { Arrive(file_, true); });

  const HeldMonth::SaveResult saved = held.Save();

  EXPECT_NE(saved.written, IoResult::kOk);
  EXPECT_EQ(TextAt(Disk(), 3, 1), "");
  EXPECT_EQ(journal_.Pending().size(), 1U);
}

TEST_F(HeldMonthMergeTest, TakeInChangesBringsTheOtherMachinesLinesIntoTheBook) {
  ASSERT_EQ(held_.Load(February()), IoResult::kOk);
  Type(3, 1, "Hier");

  Bytes other = file_;
  Put(other, 3, 1, "Fremd");
  Put(other, 10, 1, "Dort");
  Arrive(other, true);
  const HeldMonth::TakenIn taken = held_.TakeInChanges();

  ASSERT_EQ(taken.read, IoResult::kOk);
  EXPECT_TRUE(taken.changed);
  EXPECT_EQ(taken.days, (1U << 2) | (1U << 9));
  EXPECT_EQ(taken.moved, 1);
  EXPECT_TRUE(taken.unplaced.empty());
  EXPECT_EQ(held_.Line(3, 1).text, "Hier");
  EXPECT_EQ(held_.Line(3, 2).text, "Fremd");
  EXPECT_EQ(held_.Line(10, 1).text, "Dort");
  // The lines that differ from the file because of the merge are in the journal: the moved one,
  // and the typed one over the file's new record.
  ASSERT_EQ(journal_.Pending().size(), 3U);
  EXPECT_EQ(journal_.Pending()[1].record, static_cast<std::uint32_t>(RecordNumber(3, 2, kYear, 1)));
  EXPECT_EQ(journal_.Pending()[1].old_bytes, FormRecord("Fremd", ""));
  EXPECT_EQ(journal_.Pending()[1].new_bytes, FormRecord("Hier", ""));
  EXPECT_EQ(journal_.Pending()[2].record, static_cast<std::uint32_t>(RecordNumber(3, 2, kYear, 2)));
  EXPECT_EQ(journal_.Pending()[2].old_bytes, FormRecord("", ""));
  EXPECT_EQ(journal_.Pending()[2].new_bytes, FormRecord("Fremd", ""));
  EXPECT_EQ(Disk(), other);

  // Nothing new: nothing changes.
  const HeldMonth::TakenIn again = held_.TakeInChanges();
  EXPECT_FALSE(again.changed);
  EXPECT_EQ(again.days, 0U);

  // The save writes the two lines the file lacks, and nothing else.
  const int writes = faulty_.Calls(Op::kWrite);
  const HeldMonth::SaveResult saved = held_.Save();
  ASSERT_EQ(saved.written, IoResult::kOk);
  EXPECT_EQ(saved.taken_in, 0);
  EXPECT_EQ(faulty_.Calls(Op::kWrite) - writes, 2);
  Put(other, 3, 1, "Hier");
  Put(other, 3, 2, "Fremd");
  EXPECT_EQ(Disk(), other);
  EXPECT_TRUE(journal_.Empty());
}

TEST_F(HeldMonthMergeTest, TakeInChangesRescuesWhatFindsNoLineAndTellsAMissingFile) {
  Bytes start = file_;
  for (int line = 1; line <= kLinesPerDay; ++line)
    Put(start, 5, line, "voll" + std::to_string(line));
  test_support::WriteBytes(Path(), start);
  ASSERT_EQ(held_.Load(February()), IoResult::kOk);
  Type(5, 14, "Hier");
  Bytes other = start;
  Put(other, 5, 14, "Dort");
  Arrive(other, false);

  const HeldMonth::TakenIn taken = held_.TakeInChanges();
  ASSERT_EQ(taken.read, IoResult::kOk);
  EXPECT_FALSE(taken.changed);
  ASSERT_EQ(taken.unplaced.size(), 1U);
  EXPECT_EQ(taken.unplaced[0].bytes, FormRecord("Dort", ""));
  EXPECT_EQ(taken.rescue, IoResult::kOk);
  EXPECT_NE(Rescued().find("(5.2.1990 line 14)"), std::string::npos);
  EXPECT_EQ(held_.Line(5, 14).text, "Hier");
  // Rescued once: the save that follows writes ours over it without rescuing it again.
  const HeldMonth::SaveResult saved = held_.Save();
  ASSERT_EQ(saved.written, IoResult::kOk);
  EXPECT_EQ(saved.unplaced, 0);
  EXPECT_EQ(TextAt(Disk(), 5, 14), "Hier");

  std::filesystem::remove(Path());
  EXPECT_EQ(held_.TakeInChanges().read, IoResult::kFileNotFound);
  EXPECT_EQ(held_.Line(5, 14).text, "Hier");
}

}  // namespace
}  // namespace storage
