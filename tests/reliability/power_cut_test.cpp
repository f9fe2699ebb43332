// SPDX-License-Identifier: MIT
// Power cuts under a whole diary. Its year files and its journal lie on a file system in memory
// that, at a cut, drops every write not yet synced and every name change its folder's sync had
// not made durable. After a cut at any moment (after any call into the file layer, before any
// key), every line whose Enter had returned must be in its year file or in the journal: while
// the next line is typed, while the month is saved, while the journal an earlier run left is
// written back at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/keys.h"
#include "diary/diary.h"
#include "storage/file_system.h"
#include "storage/journal.h"
#include "storage/journal_files.h"
#include "storage/year_file.h"
#include "tests/support/dates.h"
#include "tests/support/power_cut_files.h"
#include "tests/support/scripted_console.h"

namespace diary {
namespace {

namespace fs = std::filesystem;
namespace keys = console::keys;
using test_support::Date;
using test_support::PowerCutFiles;
using Bytes = std::vector<std::uint8_t>;

const fs::path kDrives = "/drives";
const fs::path kFolder = kDrives / "drive_c" / "diarix";
const fs::path kState = "/state/diarix";
constexpr int kYear = 1990;

fs::path YearPath() {
  return kFolder / std::to_string(kYear);
}

// A line given to the diary.
struct TypedLine {
  int day = 0;
  int month = 0;
  int line = 0;
  std::string text;
  // The key that ended its edit: the line has returned once the diary reads the key after it.
  // Lines of an earlier run have returned from the start.
  std::size_t enter_key = 0;
  bool earlier = false;
};

class PowerCutTest : public ::testing::Test {
 protected:
  PowerCutTest() {
    disk_.AddFolder(kFolder);
    disk_.AddFile(YearPath(), Bytes(static_cast<std::size_t>(storage::GeneratedRecordCount(kYear)) *
                                        storage::kRecordSize,
                                    0));
  }

  void Key(std::uint8_t key) { keys_.push_back(key); }
  void Extended(std::uint8_t scan_code) {
    Key(keys::kExtended);
    Key(scan_code);
  }
  // Enter, the text, Enter: the line under the line cursor, which then moves down one line.
  void TypeLine(int day, int month, int line, const std::string& text) {
    Key(keys::kEnter);
    for (char c : text) Key(static_cast<std::uint8_t>(c));
    Key(keys::kEnter);
    lines_.push_back({day, month, line, text, keys_.size() - 1, false});
  }
  // The lines typed so far count as an earlier run's; the next run gets keys of its own.
  void StartNextRun() {
    for (TypedLine& line : lines_) line.earlier = true;
    keys_.clear();
  }

  // The first line that a power cut now would lose of those returned before key `returned`
  // was read, as a message; empty when none is lost.
  std::string LostLine(const PowerCutFiles& disk, std::size_t returned) const {
    PowerCutFiles cut = disk.AfterPowerCut();
    const auto journal_files = storage::MakePosixJournalFiles(kState, cut);
    storage::Journal journal(*journal_files);
    if (const auto opened = journal.Open(); opened.read != basics::IoResult::kOk)
      return "the journal cannot be read: " + std::string(basics::IoResultMeaning(opened.read));
    const std::optional<Bytes> year_file = cut.Contents(YearPath());
    if (!year_file) return "the year file is gone";
    for (const TypedLine& line : lines_) {
      if (!line.earlier && line.enter_key >= returned) continue;
      const int record = storage::RecordNumber(line.day, line.month, kYear, line.line);
      const storage::LineRecord expected = storage::FormRecord(line.text, "");
      const auto at = static_cast<std::size_t>(record) * storage::kRecordSize;
      const bool in_file = at + storage::kRecordSize <= year_file->size() &&
                           std::equal(expected.begin(), expected.end(),
                                      year_file->begin() + static_cast<std::ptrdiff_t>(at));
      bool in_journal = false;  // the last entry for the record decides
      for (const storage::JournalEntry& entry : journal.Pending()) {
        if (fs::path(entry.year_file).filename() == std::to_string(kYear) &&
            entry.record == static_cast<std::uint32_t>(record))
          in_journal = entry.new_bytes == expected;
      }
      if (!in_file && !in_journal) {
        return "\"" + line.text + "\" (" + std::to_string(line.day) + "." +
               std::to_string(line.month) + ". line " + std::to_string(line.line) +
               ") is neither in the year file nor in the journal";
      }
    }
    return {};
  }

  // Runs a diary starting on `date` on `disk` with the keys queued until they run out, and
  // looks at what a power cut would leave after every call into the file layer and before every
  // key. `before_key` runs before each key too. The first loss found goes to loss_.
  void RunChecked(PowerCutFiles& disk, console::SystemDate date,
                  const std::function<void(std::size_t keys_read)>& before_key = {}) {
    console::ScriptedConsole console(date);
    for (std::uint8_t key : keys_) console.QueueKey(key);
    const auto files = storage::MakePosixFileSystem(disk);
    const auto journal_files = storage::MakePosixJournalFiles(kState, disk);
    storage::Journal journal(*journal_files);
    Diary diary(console, *files, kFolder, &journal);

    std::uint64_t checked_changes = ~std::uint64_t{0};
    std::size_t checked_returned = ~std::size_t{0};
    const auto check = [&](std::size_t returned, const char* moment) {
      // What a cut would leave changes only with a sync, what must survive only with a key.
      if (!loss_.empty() ||
          (disk.DurableChanges() == checked_changes && returned == checked_returned))
        return;
      checked_changes = disk.DurableChanges();
      checked_returned = returned;
      ++moments_checked_;
      if (std::string lost = LostLine(disk, returned); !lost.empty()) {
        loss_ = "power cut " + std::string(moment) + " (" + std::to_string(console.KeysRead()) +
                " keys read, " + std::to_string(checked_changes) + " syncs done): " + lost;
      }
    };
    console.SetBeforeReadKey([&](std::size_t keys_read) {
      if (before_key) before_key(keys_read);
      check(keys_read, "before a key");
    });
    disk.SetAfterEachCall([&] {
      // The key being handled is the last one read: lines it ends have not returned yet.
      const std::size_t read = console.KeysRead();
      check(read > 0 ? read - 1 : 0, "after a call into the file layer");
    });
    diary.Run();
    disk.SetAfterEachCall(nullptr);
    check(keys_.size(), "after the run");
  }

  // Whether the year file holds `text` in line `line` of day.month now.
  bool InYearFile(const PowerCutFiles& disk, int day, int month, int line,
                  const std::string& text) const {
    const std::optional<Bytes> bytes = disk.Contents(YearPath());
    const auto at = static_cast<std::size_t>(storage::RecordNumber(day, month, kYear, line)) *
                    storage::kRecordSize;
    if (!bytes || at + storage::kRecordSize > bytes->size()) return false;
    const storage::LineRecord expected = storage::FormRecord(text, "");
    return std::equal(expected.begin(), expected.end(),
                      bytes->begin() + static_cast<std::ptrdiff_t>(at));
  }

  PowerCutFiles disk_;
  std::vector<std::uint8_t> keys_;
  std::vector<TypedLine> lines_;
  std::string loss_;
  int moments_checked_ = 0;
};

TEST_F(PowerCutTest, NoLineWhoseEnterReturnedIsLostWhileTypingAndSaving) {
  // Two lines on 30 January, one on the 31st, End into February (January is saved), one line
  // there, Esc Esc (February is saved).
  TypeLine(30, 1, 1, "Brot und Butter");
  TypeLine(30, 1, 2, "Milch");
  Extended(keys::kEnd);
  TypeLine(31, 1, 1, "Kaffee");
  Extended(keys::kEnd);
  TypeLine(1, 2, 1, "Zucker");
  Key(keys::kEsc);
  Key(keys::kEsc);

  RunChecked(disk_, Date(30, 1, kYear));

  EXPECT_EQ(loss_, "");
  EXPECT_GT(moments_checked_, 10);  // every line typed and both saves were looked at
  // And the run itself went as on a disk: every line in the file, the journal empty.
  for (const TypedLine& line : lines_)
    EXPECT_TRUE(InYearFile(disk_, line.day, line.month, line.line, line.text)) << line.text;
  EXPECT_EQ(disk_.Contents(kState / storage::kJournalName), std::nullopt);
}

TEST_F(PowerCutTest, NoLineIsLostWhileTheStartUpWritesBackAnEarlierRunsJournal) {
  // An earlier run took two lines and lost its power before it saved the month.
  TypeLine(30, 1, 1, "Brot und Butter");
  TypeLine(30, 1, 2, "Milch");
  const std::size_t typed = keys_.size();
  std::optional<PowerCutFiles> left;
  RunChecked(disk_, Date(30, 1, kYear), [&](std::size_t keys_read) {
    if (keys_read == typed && !left) left = disk_.AfterPowerCut();
  });
  ASSERT_EQ(loss_, "");
  ASSERT_TRUE(left);
  ASSERT_FALSE(InYearFile(*left, 30, 1, 1, "Brot und Butter"));  // in the journal only
  ASSERT_FALSE(InYearFile(*left, 30, 1, 2, "Milch"));
  ASSERT_TRUE(left->Contents(kState / storage::kJournalName));

  // The next start writes them back and clears the journal; then the user leaves at once.
  StartNextRun();
  Key(keys::kEsc);
  Key(keys::kEsc);
  RunChecked(*left, Date(2, 2, kYear));

  EXPECT_EQ(loss_, "");
  EXPECT_TRUE(InYearFile(*left, 30, 1, 1, "Brot und Butter"));
  EXPECT_TRUE(InYearFile(*left, 30, 1, 2, "Milch"));
  EXPECT_EQ(left->Contents(kState / storage::kJournalName), std::nullopt);
}

}  // namespace
}  // namespace diary
