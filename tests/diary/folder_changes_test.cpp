// SPDX-License-Identifier: MIT
// A running diary whose folder another program changes, as sync tools do: a new version of the
// year file renamed over it while the diary waits for a key. The real file system in a folder
// of the test's own, the folder's real watch, and the scripted console's waits.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "diary/screen_layout.h"
#include "storage/conflict_copies.h"
#include "storage/folder_watch.h"
#include "tests/diary/diary_fixture.h"
#include "tests/diary/key_script.h"

namespace diary::testing {
namespace {

namespace fs = std::filesystem;

constexpr console::SystemDate kMarch15{1990, 3, 15, 4};

class FolderChangesTest : public DiaryTest {
 protected:
  void SetUp() override {
    DiaryTest::SetUp();
    MakeYearFile(1990);
    PutLine(15, 3, 1990, 1, "Wochenmarkt", "23.40");
  }

  // The diary on a console that keeps the screen of every pause, following its folder.
  console::ScriptedConsole& StartFollowing() {
    StartConsoleWithSnapshots(kMarch15);
    watch_ = std::make_unique<storage::FolderWatch>(folder_);
    diary().FollowFolder(watch_.get(), ConflictsFolder(), &journal_files_ref());
    return con();
  }

  // Another machine's version of the year file as a sync tool brings it: the file as it is now
  // with `lines` put in, written under a temporary name and renamed over the year file.
  struct Put {
    int day;
    int month;
    int line;
    const char* text;
    const char* amount;
  };
  fs::path ConflictsFolder() const { return StateFolder() / storage::kConflictBackups; }
  // The year file as it is now with `lines` put in.
  Bytes VersionWith(std::initializer_list<Put> lines) {
    Bytes bytes = FileBytes(1990);
    for (const Put& p : lines) {
      const auto record = storage::FormRecord(p.text, p.amount);
      const auto at =
          static_cast<std::size_t>(storage::RecordNumber(p.day, p.month, 1990, p.line)) *
          storage::kRecordSize;
      std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return bytes;
  }
  void RenameNewVersionOver(std::initializer_list<Put> lines) {
    const Bytes bytes = VersionWith(lines);
    const fs::path temporary = folder_ / ".syncthing.1990.tmp";
    test_support::WriteBytes(temporary, bytes);
    fs::rename(temporary, YearFile(1990));
  }

  // Bitmap text of line `line` of the day on `s`, as long as `text`.
  static std::string LineShown(const console::Surface& s, int line, std::string_view text) {
    return console::BitmapTextAt(s, kLineTextX, LineY(line), console::kLightGreen,
                                 static_cast<int>(text.size()));
  }

  // A sync tool's conflict copy of the year file with `lines` put in, renamed into the folder.
  void MakeConflictCopy(std::initializer_list<Put> lines) {
    test_support::WriteBytes(folder_ / ".syncthing.copy.tmp", VersionWith(lines));
    fs::rename(folder_ / ".syncthing.copy.tmp", folder_ / kCopy);
  }
  static constexpr const char* kCopy = "1990.sync-conflict-20261225-101010-ABCDEFG";

  // The copy left the diary folder, its bytes kept once in the state folder, and it was said.
  void ExpectCopyMergedAndKept() {
    EXPECT_FALSE(fs::exists(folder_ / kCopy));
    const auto kept = test_support::NamesIn(ConflictsFolder());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].rfind(kCopy, 0), 0u) << kept[0];
    bool said = false;
    for (const auto& line : reports_)
      said = said || line.find(std::string("the conflict copy ") + kCopy +
                               " was merged into 1990") != std::string::npos;
    EXPECT_TRUE(said);
    const console::Surface* shown = ScreenAtPause(1000);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(console::BitmapTextAt(*shown, kMergedX, kStatusY, console::kYellow, 8), "ABGLEICH");
  }

  std::unique_ptr<storage::FolderWatch> watch_;
};

TEST_F(FolderChangesTest, ANewVersionRenamedOverComesInWhileTheDiaryWaitsAndIsKept) {
  auto& c = StartFollowing();
  // Given the diary's own line typed into line 2 of the day shown,
  KeyScript keys;
  keys.To(2, kTextColumn).Edit().Type("Eigene Zeile").Take();
  keys.QueueOn(c);
  // when the other machine's version arrives while the diary waits for the next key,
  c.QueueWait([&] {
    RenameNewVersionOver({{15, 3, 3, "Vom Laptop", "5"}, {20, 3, 1, "Zahnarzt", ""}});
  });
  std::optional<console::Surface> after_wake;
  c.QueueWait([&] { after_wake = c.surface(); });
  c.QueueKey(kEsc);
  c.QueueKey(kEsc);
  EXPECT_EQ(RunDiary(), 0);

  // then the day's new line stood on the screen before any key, drawn as a fresh start on
  // the merged file draws it,
  ASSERT_TRUE(after_wake);
  EXPECT_EQ(LineShown(*after_wake, 3, "Vom Laptop"), "Vom Laptop");
  EXPECT_EQ(LineShown(*after_wake, 2, "Eigene Zeile"), "Eigene Zeile");
  const auto fresh = FreshDayScreen(*files_, root_, kMarch15, FileBytes(1990),
                                    {keys.line(), keys.column()}, false);
  EXPECT_EQ(FirstDifference(*after_wake, fresh), "");
  // ABGLEICH said so on the status row for a moment,
  const console::Surface* said = ScreenAtPause(1000);
  ASSERT_NE(said, nullptr);
  EXPECT_EQ(console::BitmapTextAt(*said, kMergedX, kStatusY, console::kYellow, 8), "ABGLEICH");
  EXPECT_EQ(LineShown(*said, 3, "Vom Laptop"), "Vom Laptop");
  ASSERT_FALSE(reports_.empty());
  EXPECT_NE(reports_.front().find("1990 was changed elsewhere"), std::string::npos)
      << reports_.front();
  EXPECT_NE(reports_.front().find("days 15, 20"), std::string::npos) << reports_.front();
  // and after Esc Esc the file keeps every line: its own, both of the other machine.
  EXPECT_EQ(StoredText(15, 3, 1990, 1), "Wochenmarkt");
  EXPECT_EQ(StoredText(15, 3, 1990, 2), "Eigene Zeile");
  EXPECT_EQ(StoredText(15, 3, 1990, 3), "Vom Laptop");
  EXPECT_EQ(StoredText(20, 3, 1990, 1), "Zahnarzt");
}

TEST_F(FolderChangesTest, AChangeDuringAnEditComesInAtTheReturnToTheCommandLoop) {
  auto& c = StartFollowing();
  KeyScript keys;
  keys.To(2, kTextColumn).Edit().Type("Eig");
  keys.QueueOn(c);
  c.QueueWait([&] { RenameNewVersionOver({{15, 3, 3, "Vom Laptop", ""}}); });
  std::optional<console::Surface> during_edit;
  c.QueueWait([&] { during_edit = c.surface(); });
  KeyScript rest;
  rest.Type("en").Take();
  rest.QueueOn(c);
  RunDiary();

  // The editor went on undisturbed: nothing drawn, nothing said meanwhile.
  ASSERT_TRUE(during_edit);
  EXPECT_EQ(LineShown(*during_edit, 3, "Vom Laptop"), std::string(10, ' '));
  EXPECT_GT(c.WakeWorkRuns(), 0);
  // Back in the command loop the line is there, next to the one typed.
  EXPECT_EQ(LineShown(screen(), 3, "Vom Laptop"), "Vom Laptop");
  EXPECT_EQ(LineShown(screen(), 2, "Eigen"), "Eigen");
  EXPECT_EQ(StoredText(15, 3, 1990, 2), "Eigen");
  EXPECT_EQ(StoredText(15, 3, 1990, 3), "Vom Laptop");
}

TEST_F(FolderChangesTest, AChangeWithoutAWaitComesInWithTheNextKey) {
  // Keys typed ahead: the console never waits, so only the key brings the change, before its
  // command runs (the day print).
  auto& c = StartFollowing();
  c.SetBeforeReadKey([&](std::size_t read) {
    if (read == 0) RenameNewVersionOver({{15, 3, 3, "Vom Laptop", ""}});
  });
  c.QueueExtended(kF3);
  RunDiary();
  EXPECT_EQ(c.WakeWorkRuns(), 0);
  EXPECT_NE(c.PrinterBytes().find("Vom Laptop"), std::string::npos);
  EXPECT_EQ(LineShown(screen(), 3, "Vom Laptop"), "Vom Laptop");
}

TEST_F(FolderChangesTest, IdleWithoutChangesTheWakeWorkNeverRuns) {
  auto& c = StartFollowing();
  for (int i = 0; i < 3; ++i) c.QueueWait();
  c.QueueExtended(kDown);
  c.QueueWait();
  RunDiary();
  EXPECT_EQ(c.WakeWorkRuns(), 0);
  EXPECT_EQ(ScreenAtPause(1000), nullptr);
}

TEST_F(FolderChangesTest, TheDiarysOwnSavesAreNoNews) {
  auto& c = StartFollowing();
  // A line typed, March saved on the way to April and read again on the way back: the diary's
  // own writes of the year file.
  KeyScript keys;
  keys.Edit().Type("X").Take().Ext(kF1).Type("01041990").Ext(kF1).Type("15031990");
  keys.QueueOn(c);
  const std::size_t saved_at = keys.Mark();
  Bytes after_save;
  c.SetBeforeReadKey([&](std::size_t read) {
    if (read == saved_at) after_save = FileBytes(1990);
  });
  c.QueueWait();
  RunDiary();
  // The folder changed by the diary's hand (March was written before the wait), and the look
  // at it found nothing to take in: no redraw, nothing said.
  EXPECT_TRUE(WrittenByDiary(after_save, storage::RecordNumber(15, 3, 1990, 1)));
  EXPECT_EQ(ScreenAtPause(1000), nullptr);
  for (const auto& line : reports_) EXPECT_EQ(line.find("changed elsewhere"), std::string::npos);
}

TEST_F(FolderChangesTest, ChangesToOtherFilesLeaveTheDayAlone) {
  auto& c = StartFollowing();
  c.QueueWait([&] {
    test_support::WriteText(folder_ / "1991", "another year");
    test_support::WriteText(folder_ / "notes.txt", "x");
  });
  RunDiary();
  EXPECT_GT(c.WakeWorkRuns(), 0);
  EXPECT_EQ(ScreenAtPause(1000), nullptr);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(FolderChangesTest, AConflictCopyFoundAtStartIsMergedBeforeTheFirstDayIsShown) {
  MakeConflictCopy({{15, 3, 2, "Aus der Kopie", "7"}, {16, 3, 1, "Morgen", ""}});
  StartFollowing();
  RunDiary();
  EXPECT_EQ(LineShown(screen(), 2, "Aus der Kopie"), "Aus der Kopie");
  EXPECT_EQ(StoredText(15, 3, 1990, 1), "Wochenmarkt");
  EXPECT_EQ(StoredText(15, 3, 1990, 2), "Aus der Kopie");
  EXPECT_EQ(StoredText(16, 3, 1990, 1), "Morgen");
  ExpectCopyMergedAndKept();
}

TEST_F(FolderChangesTest, AConflictCopyAppearingWhileTheDiaryWaitsIsMergedAndShown) {
  auto& c = StartFollowing();
  // The copy holds another line where the file has one (line 1), and a new line 3.
  c.QueueWait([&] { MakeConflictCopy({{15, 3, 1, "Markt", ""}, {15, 3, 3, "Dritte", ""}}); });
  std::optional<console::Surface> after_wake;
  c.QueueWait([&] { after_wake = c.surface(); });
  c.QueueKey(kEsc);
  c.QueueKey(kEsc);
  EXPECT_EQ(RunDiary(), 0);
  ASSERT_TRUE(after_wake);
  EXPECT_EQ(LineShown(*after_wake, 3, "Dritte"), "Dritte");
  ExpectCopyMergedAndKept();
  // No line lost: both versions of line 1 are in the day, once each.
  int markt = 0;
  int wochenmarkt = 0;
  for (int line = 1; line <= 14; ++line) {
    markt += StoredText(15, 3, 1990, line) == "Markt" ? 1 : 0;
    wochenmarkt += StoredText(15, 3, 1990, line) == "Wochenmarkt" ? 1 : 0;
  }
  EXPECT_EQ(markt, 1);
  EXPECT_EQ(wochenmarkt, 1);
  const auto fresh =
      FreshDayScreen(*files_, root_, kMarch15, FileBytes(1990), {1, kTextColumn}, false);
  EXPECT_EQ(FirstDifference(*after_wake, fresh), "");
}

}  // namespace
}  // namespace diary::testing
