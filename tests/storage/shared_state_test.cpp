// SPDX-License-Identifier: MIT
// Diaries of different drives folders (another XDG_DATA_HOME each) that share one state folder:
// each keeps its lines in a journal of its own and writes back only its own, and a journal
// from before entries named their drives folder is written only where its lines are certain to
// belong. Journal entries name only year files.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/held_month.h"
#include "storage/journal.h"
#include "storage/journal_adoption.h"
#include "storage/journal_files.h"
#include "storage/journal_place.h"
#include "storage/journal_replay.h"
#include "tests/support/file_contents.h"
#include "tests/support/temporary_folder.h"

namespace storage {
namespace {

namespace fs = std::filesystem;
using basics::IoResult;

MonthOfFile MonthOf(int month, int year) {
  MonthOfFile m{static_cast<std::uint16_t>(month),
                static_cast<std::uint16_t>(year),
                static_cast<std::uint16_t>(year),
                {}};
  m.file_name.Assign(std::to_string(year));
  return m;
}

// One diary's storage as the program puts it together: its drives folder, the journal of that
// folder in the shared state folder, and the month held.
struct DiaryStorage {
  DiaryStorage(const fs::path& drives, const fs::path& state)
      : identity(IdentifyDrivesFolder(drives)),
        journal_files(MakePosixJournalFiles(JournalFolder(state, identity))),
        journal(*journal_files, identity),
        held(*files, drives / "drive_c" / "diarix", &journal) {}

  std::unique_ptr<FileSystem> files = MakePosixFileSystem();
  DrivesIdentity identity;
  std::unique_ptr<JournalFiles> journal_files;
  Journal journal;
  HeldMonth held;
};

class SharedStateTest : public ::testing::Test {
 protected:
  SharedStateTest() {
    for (const fs::path& drives : {a_, b_}) {
      fs::create_directories(drives / "drive_c" / "diarix");
      MakeYearFile(drives, 1990);
    }
  }
  static fs::path YearFile(const fs::path& drives, int year) {
    return drives / "drive_c" / "diarix" / std::to_string(year);
  }
  static void MakeYearFile(const fs::path& drives, int year) {
    std::ofstream out(YearFile(drives, year), std::ios::binary | std::ios::trunc);
    const auto empty = EmptyRecord();
    for (int i = 0; i < GeneratedRecordCount(year); ++i)
      out.write(reinterpret_cast<const char*>(empty.data()),
                static_cast<std::streamsize>(empty.size()));
  }
  static LineRecord RecordIn(const fs::path& drives, std::uint32_t record) {
    const auto bytes = test_support::ReadBytes(YearFile(drives, 1990));
    LineRecord out{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(record * kRecordSize), kRecordSize,
                out.begin());
    return out;
  }
  static void PutRecord(const fs::path& drives, std::uint32_t record, const LineRecord& bytes) {
    std::fstream io(YearFile(drives, 1990), std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(record * kRecordSize));
    io.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(kRecordSize));
  }
  // Takes `text` on line 1 of 2 January 1990 and ends without a save, as a killed diary does.
  void TypeAndDie(const fs::path& drives, std::string_view text) {
    DiaryStorage diary(drives, state_);
    diary.held.ReplayJournal();
    ASSERT_EQ(diary.held.Load(MonthOf(1, 1990)), IoResult::kOk);
    const DiaryLine before = diary.held.Line(2, 1);
    diary.held.Line(2, 1).text.Assign(text);
    ASSERT_EQ(diary.held.TakeLine(2, 1, before), HeldMonth::Taken::kJournaled);
  }

  const test_support::TemporaryFolder temp_{"shared_state"};
  const fs::path a_ = temp_.path() / "a" / "diarix";
  const fs::path b_ = temp_.path() / "b" / "diarix";
  const fs::path state_ = temp_.path() / "state" / "diarix";
  const std::uint32_t record_ = static_cast<std::uint32_t>(RecordNumber(2, 1, 1990, 1));
};

TEST_F(SharedStateTest, EachDiaryWritesBackOnlyItsOwnLines) {
  // A takes a line and is killed; B starts on the same state folder, while A is away and again
  // while A runs: B writes nothing and leaves A's line where A finds it.
  TypeAndDie(a_, "Zeile von A");
  {
    DiaryStorage b(b_, state_);
    const auto replayed = b.held.ReplayJournal();
    EXPECT_TRUE(replayed.outcomes.empty());
    EXPECT_TRUE(b.journal.Empty());
    EXPECT_EQ(RecordIn(b_, record_), EmptyRecord());
  }
  TypeAndDie(b_, "Zeile von B");
  DiaryStorage a(a_, state_);
  const auto replayed = a.held.ReplayJournal();
  ASSERT_EQ(replayed.outcomes.size(), 1U);
  EXPECT_EQ(replayed.outcomes[0].written, 1);
  EXPECT_EQ(RecordIn(a_, record_), FormRecord("Zeile von A", ""));
  EXPECT_EQ(RecordIn(b_, record_), EmptyRecord());  // B's line waits in B's journal
  DiaryStorage b(b_, state_);
  b.held.ReplayJournal();
  EXPECT_EQ(RecordIn(b_, record_), FormRecord("Zeile von B", ""));
  EXPECT_EQ(RecordIn(a_, record_), FormRecord("Zeile von A", ""));
}

TEST_F(SharedStateTest, EntriesOfAnotherFolderStayInTheJournalUntouched) {
  // A journal that holds an entry of another drives folder (a folder made anew at the same path,
  // a state folder copied over): never pending, never written, kept through a rewrite.
  const DrivesIdentity a = IdentifyDrivesFolder(a_);
  DrivesIdentity other = a;
  other.inode += 1;
  other.device += 1;
  const JournalEntry entry{"drive_c/diarix/1990", record_, EmptyRecord(), FormRecord("fremd", "")};
  auto files = MakePosixJournalFiles(JournalFolder(state_, a));
  ASSERT_EQ(files->Append(kJournalName, EncodeJournalEntry(entry, other)), IoResult::kOk);
  ASSERT_EQ(files->Append(kJournalName, EncodeJournalEntry(entry)), IoResult::kOk);  // no folder

  DiaryStorage diary(a_, state_);
  const auto replayed = diary.held.ReplayJournal();
  EXPECT_EQ(replayed.opened.foreign, 2);
  EXPECT_EQ(replayed.opened.foreign_folder, a.path);
  EXPECT_TRUE(replayed.outcomes.empty());
  EXPECT_EQ(RecordIn(a_, record_), EmptyRecord());
  // A line of its own comes and goes; the foreign entries stay as they were.
  ASSERT_EQ(diary.held.Load(MonthOf(1, 1990)), IoResult::kOk);
  const DiaryLine before = diary.held.Line(2, 2);
  diary.held.Line(2, 2).text.Assign("eigene");
  ASSERT_EQ(diary.held.TakeLine(2, 2, before), HeldMonth::Taken::kJournaled);
  ASSERT_EQ(diary.held.Save().written, IoResult::kOk);
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(files->Read(kJournalName, bytes), IoResult::kOk);
  const DecodedJournal decoded = DecodeJournal(bytes);
  EXPECT_EQ(decoded.entries, (std::vector<JournalEntry>{entry, entry}));
  EXPECT_EQ(decoded.drives, (std::vector<DrivesIdentity>{other, DrivesIdentity{}}));
}

TEST_F(SharedStateTest, AJournalWithoutDrivesFolderIsWrittenOnlyWhereItsLinesBelong) {
  // The journal of an earlier version, in the state folder itself: one entry changes a line A's
  // file holds (certainly A's), one is already in A's file, one went into an empty record (any
  // drives folder's, maybe B's).
  PutRecord(a_, record_, FormRecord("alt", "1"));
  PutRecord(a_, record_ + 2, FormRecord("schon da", ""));
  const JournalEntry changed{"drive_c/diarix/1990", record_, FormRecord("alt", "1"),
                             FormRecord("neu", "1")};
  const JournalEntry written{"drive_c/diarix/1990", record_ + 2, EmptyRecord(),
                             FormRecord("schon da", "")};
  const JournalEntry unsure{"drive_c/diarix/1990", record_ + 1, EmptyRecord(),
                            FormRecord("wessen?", "")};
  auto old_files = MakePosixJournalFiles(state_);
  for (const JournalEntry& entry : {changed, unsure, written})
    ASSERT_EQ(old_files->Append(kJournalName, EncodeJournalEntry(entry)), IoResult::kOk);

  {
    DiaryStorage b(b_, state_);
    // B's year file shows none of them as its own: nothing goes into B's journal.
    const auto report =
        AdoptJournalWithoutDrives(*old_files, *b.journal_files, b.identity, *b.files, b_);
    EXPECT_EQ(report.taken, 0);
    EXPECT_EQ(report.rescued, 3);
  }
  EXPECT_EQ(RecordIn(b_, record_ + 1), EmptyRecord());
  // Every line is in the rescue file, readable; the old journal is gone.
  const std::string rescue = test_support::ReadText(state_ / kRescueName);
  for (const char* text : {"neu", "wessen?", "schon da"})
    EXPECT_NE(rescue.find(text), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(state_ / kJournalName));

  // The same journal found by A: the two lines of A's file are A's and are written back.
  for (const JournalEntry& entry : {changed, unsure, written})
    ASSERT_EQ(old_files->Append(kJournalName, EncodeJournalEntry(entry)), IoResult::kOk);
  DiaryStorage a(a_, state_);
  const auto report =
      AdoptJournalWithoutDrives(*old_files, *a.journal_files, a.identity, *a.files, a_);
  EXPECT_EQ(report.taken, 2);
  EXPECT_EQ(report.rescued, 1);
  const auto replayed = a.held.ReplayJournal();
  ASSERT_EQ(replayed.outcomes.size(), 1U);
  EXPECT_EQ(replayed.outcomes[0].written, 1);
  EXPECT_EQ(RecordIn(a_, record_), FormRecord("neu", "1"));
  EXPECT_EQ(RecordIn(a_, record_ + 1), EmptyRecord());
  EXPECT_TRUE(a.journal.Empty());
}

TEST_F(SharedStateTest, OnlyAYearFileItselfIsWrittenBack) {
  // A symlink at the year's name is not followed by a write-back: its target keeps its bytes
  // and the line stays in the journal.
  TypeAndDie(a_, "Zeile");
  const fs::path outside = temp_.path() / "outside";
  fs::rename(YearFile(a_, 1990), outside);
  fs::create_symlink(outside, YearFile(a_, 1990));
  const auto before = test_support::ReadBytes(outside);
  DiaryStorage a(a_, state_);
  const auto replayed = a.held.ReplayJournal();
  ASSERT_EQ(replayed.outcomes.size(), 1U);
  EXPECT_EQ(replayed.outcomes[0].kept, 1);
  EXPECT_EQ(test_support::ReadBytes(outside), before);
  EXPECT_EQ(a.journal.Pending().size(), 1U);
}

}  // namespace
}  // namespace storage
