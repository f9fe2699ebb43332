// SPDX-License-Identifier: MIT
#include "generator/zefra.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/file_system.h"
#include "storage/folder_lock.h"
#include "storage/year_file.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/file_contents.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temporary_folder.h"

namespace generator {
namespace {

namespace fs = std::filesystem;
using console::ConsoleEvent;
using console::Tone;
using Operation = storage::FaultyFileSystem::Operation;

constexpr std::uint8_t kEsc = 27;
constexpr std::uintmax_t kCommonYearBytes = 359660;
constexpr std::uintmax_t kLeapYearBytes = 360640;
const Tone kRefusal{200, 100};
const Tone kDone{650, 500};
const std::string kRule(51, '-');

// The text screen as it stood at one moment.
struct Screen {
  std::vector<std::string> rows;  // rows 1..25, 80 characters each
  std::vector<std::vector<int>> colours;
  int cursor_column = 0;
  int cursor_row = 0;

  explicit Screen(const console::ScriptedConsole& console)
      : cursor_column(console.TextCursorColumn()), cursor_row(console.TextCursorRow()) {
    for (int row = 1; row <= 25; ++row) {
      rows.push_back(console.TextRow(row));
      std::vector<int> line;
      for (int column = 1; column <= 80; ++column)
        line.push_back(console.TextColourAt(column, row));
      colours.push_back(line);
    }
  }
  // `length` characters from (column, row).
  std::string Text(int column, int row, std::size_t length) const {
    return rows[static_cast<std::size_t>(row - 1)].substr(static_cast<std::size_t>(column - 1),
                                                          length);
  }
  int Colour(int column, int row) const {
    return colours[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  }
  // True when `text` stands at (column, row) with blanks only before it, in `colour`.
  bool Shows(int column, int row, std::string_view text, int colour) const {
    const std::string& line = rows[static_cast<std::size_t>(row - 1)];
    if (line.substr(0, static_cast<std::size_t>(column - 1)).find_first_not_of(' ') !=
        std::string::npos) {
      return false;
    }
    if (Text(column, row, text.size()) != text) return false;
    for (int c = column; c < column + static_cast<int>(text.size()); ++c) {
      if (Colour(c, row) != colour) return false;
    }
    return true;
  }
};

// The text screen at the start of each pause, so a test sees what stood there while zefra
// waited.
struct PauseScreen {
  int duration_ms;
  Screen screen;
};
void KeepScreensAtPauses(console::ScriptedConsole& console, std::vector<PauseScreen>& shots) {
  console.SetBeforePause([&console, &shots] {
    shots.push_back({console.Events().back().value, Screen(console)});  // the pause just begun
  });
}

class ZefraTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(drives_ / "drive_a"); }

  // Runs zefra on the fixture's console with `keys`, keeping the screen at every pause.
  int Run(std::string_view keys) {
    console_.QueueKeys(keys);
    KeepScreensAtPauses(console_, pause_screens_);
    return RunZefra(console_, files_, drives_);
  }
  fs::path DriveCFile(std::string_view name) const { return drives_ / "drive_c" / "diarix" / name; }

  // The screen before ReadKey takes key number `keys_read` (0-based), kept by the hook.
  void KeepScreenBeforeKeys() {
    console_.SetBeforeReadKey(
        [this](std::size_t keys_read) { before_key_.emplace(keys_read, Screen(console_)); });
  }
  const Screen& BeforeKey(std::size_t keys_read) const { return before_key_.at(keys_read); }

  // Every pause's duration and the virtual time of each sound, after the last key.
  std::vector<ConsoleEvent> EventsAfterKeys() const {
    std::vector<ConsoleEvent> events;
    for (const ConsoleEvent& event : console_.Events()) {
      if (event.kind == ConsoleEvent::Kind::kReadKey)
        events.clear();
      else
        events.push_back(event);
    }
    return events;
  }

  const test_support::TemporaryFolder temp_{"zefra"};
  const fs::path root_ = temp_.path();
  const fs::path drives_ = root_ / "diarix";
  console::ScriptedConsole console_;
  std::vector<PauseScreen> pause_screens_;
  std::unique_ptr<storage::FileSystem> real_ = storage::MakePosixFileSystem();
  storage::FaultyFileSystem files_{*real_};
  std::map<std::size_t, Screen> before_key_;
};

using test_support::NamesIn;
using test_support::ReadBytes;

// Records whose length byte is not 0.
int UsedRecords(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  int used = 0;
  for (std::size_t at = 0; at < bytes.size(); at += 70) used += bytes[at] != 0;
  return used;
}

TEST_F(ZefraTest, DialogueTakesALowerCaseLetterAndWritesTheYear) {
  KeepScreenBeforeKeys();
  ASSERT_EQ(Run("c1990"), 0);

  // The dialogue, in the colour the console started with.
  const Screen& dialogue = BeforeKey(0);
  EXPECT_TRUE(dialogue.Shows(16, 6, kRule, console::kTextLightGrey));
  EXPECT_EQ(dialogue.Text(67, 6, 1), " ");  // the rule has 51 dashes, no more
  EXPECT_TRUE(dialogue.Shows(16, 8, kRule, console::kTextLightGrey));
  EXPECT_TRUE(
      dialogue.Shows(20, 11, "Diskettenspeicherbedarf    : 357.7 KByte.", console::kTextLightGrey));
  EXPECT_TRUE(dialogue.Shows(20, 14, "Ziellaufwerk   A, B, C ... : ", console::kTextLightGrey));
  EXPECT_TRUE(dialogue.Shows(20, 16, "Dateijahr                  : JJJJ", console::kTextLightGrey));
  EXPECT_EQ(dialogue.cursor_column, 49);
  EXPECT_EQ(dialogue.cursor_row, 14);

  // The letter as a capital, then the year character by character in cyan over the J's.
  const Screen& letter = BeforeKey(1);
  EXPECT_EQ(letter.Text(49, 14, 1), "C");
  EXPECT_EQ(letter.cursor_column, 49);
  EXPECT_EQ(letter.cursor_row, 16);
  const Screen& three = BeforeKey(4);
  EXPECT_EQ(three.Text(49, 16, 4), "199J");
  EXPECT_EQ(three.Colour(51, 16), console::kTextCyan);
  EXPECT_EQ(three.Colour(52, 16), console::kTextLightGrey);

  // Pause 500 with the full year on screen; the 650 Hz beep over "Bitte warten"; the closing
  // message for 2 s; then a blank screen.
  const auto& shots = pause_screens_;
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0].duration_ms, 500);
  EXPECT_EQ(shots[0].screen.Text(49, 16, 4), "1990");
  EXPECT_EQ(shots[0].screen.Colour(52, 16), console::kTextCyan);
  EXPECT_EQ(shots[1].duration_ms, 500);
  EXPECT_TRUE(shots[1].screen.Shows(20, 12, "Datei wird generiert;  -  Bitte warten !",
                                    console::kTextCyan));
  EXPECT_EQ(shots[2].duration_ms, 2000);
  EXPECT_TRUE(shots[2].screen.Shows(20, 12, "Datei fuer das Jahr C:1990 ist fertig erstellt.",
                                    console::kTextCyan));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(console_.TextRow(row), std::string(80, ' '));

  using Kind = ConsoleEvent::Kind;
  std::vector<std::pair<Kind, int>> sequence;
  for (const ConsoleEvent& event : EventsAfterKeys())
    sequence.emplace_back(event.kind, event.value);
  const std::vector<std::pair<Kind, int>> expected = {{Kind::kPause, 500},
                                                      {Kind::kSoundOn, 650},
                                                      {Kind::kPause, 500},
                                                      {Kind::kSoundOff, 650},
                                                      {Kind::kPause, 2000}};
  ASSERT_EQ(sequence.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sequence[i].first, expected[i].first) << i;
    if (sequence[i].first != Kind::kSoundOff) {
      EXPECT_EQ(sequence[i].second, expected[i].second) << i;
    }
  }
  EXPECT_EQ(console_.Tones(), std::vector<Tone>{kDone});

  // 1990 and 2 January 1991: 367 days of 14 empty records.
  const fs::path file = DriveCFile("1990");
  EXPECT_EQ(fs::file_size(file), kCommonYearBytes);
  EXPECT_EQ(UsedRecords(file), 0);
  EXPECT_EQ(files_.Calls(Operation::kWrite), 5138);
}

TEST_F(ZefraTest, KeysThatAreNoLetterBeepAndDrawTheDialogueAgain) {
  KeepScreenBeforeKeys();
  console_.QueueKeys("5");
  console_.QueueKey(kEsc);
  // F7 is 0 then 65: the 0 restarts the dialogue and the 65 is then the letter A.
  console_.QueueExtended(65);
  ASSERT_EQ(Run("1992"), 0);

  EXPECT_EQ(console_.Tones(), (std::vector<Tone>{kRefusal, kRefusal, kRefusal, kDone}));
  for (std::size_t keys_read = 1; keys_read <= 3; ++keys_read) {
    const Screen& screen = BeforeKey(keys_read);
    EXPECT_TRUE(screen.Shows(20, 14, "Ziellaufwerk   A, B, C ... :", console::kTextLightGrey));
    EXPECT_EQ(screen.Text(48, 14, 5), std::string(5, ' ')) << keys_read;
    EXPECT_TRUE(screen.Shows(20, 16, "Dateijahr                  : JJJJ", console::kTextLightGrey));
    EXPECT_EQ(screen.cursor_column, 49);
    EXPECT_EQ(screen.cursor_row, 14);
  }
  EXPECT_EQ(BeforeKey(4).Text(49, 14, 1), "A");

  // Drive A's root, a leap year: 368 days.
  EXPECT_EQ(fs::file_size(drives_ / "drive_a" / "1992"), kLeapYearBytes);
  EXPECT_EQ(UsedRecords(drives_ / "drive_a" / "1992"), 0);
  EXPECT_TRUE(pause_screens_.back().screen.Shows(
      20, 12, "Datei fuer das Jahr A:1992 ist fertig erstellt.", console::kTextCyan));
}

TEST_F(ZefraTest, YearPromptIgnoresBlanksAndOtherKeys) {
  KeepScreenBeforeKeys();
  ASSERT_EQ(Run("c 1x9 9\r+0"), 0);
  EXPECT_EQ(BeforeKey(3).Text(49, 16, 4), "1JJJ");  // the blank and the x left no trace
  EXPECT_EQ(console_.Tones(), std::vector<Tone>{kDone});
  EXPECT_EQ(fs::file_size(DriveCFile("1990")), kCommonYearBytes);
}

TEST_F(ZefraTest, YearsTheCalendarCannotCountAreRefused) {
  for (const std::string_view refused : {"0000", "1582", "1,99", "19.9", "-999", "199-"}) {
    SCOPED_TRACE(refused);
    console::ScriptedConsole console;
    std::vector<PauseScreen> pause_screens;
    KeepScreensAtPauses(console, pause_screens);
    std::map<std::size_t, Screen> before_key;
    console.SetBeforeReadKey(
        [&](std::size_t keys_read) { before_key.emplace(keys_read, Screen(console)); });
    console.QueueKeys("c");
    console.QueueKeys(refused);
    console.QueueKeys("1990");
    ASSERT_EQ(RunZefra(console, files_, drives_), 0);

    // The typed text stood there during the refusal beep, then the placeholders came back.
    EXPECT_EQ(console.Tones(), (std::vector<Tone>{kRefusal, kDone}));
    EXPECT_EQ(pause_screens.front().screen.Text(49, 16, 4), refused);
    EXPECT_TRUE(before_key.at(5).Shows(20, 16, "Dateijahr                  : JJJJ",
                                       console::kTextLightGrey));
    // Only the year typed afterwards was made.
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(DriveCFile(""))) {
      made.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(made, std::vector<std::string>{"1990"});
    fs::remove(DriveCFile("1990"));
  }
}

// Keys that end while a refused year waits to be typed again (a pipe): the run ends without a
// file and names the refused year, rather than looking like Ctrl+Break. Keys that end before
// any year was refused are still the break.
TEST_F(ZefraTest, KeysThatEndAfterARefusedYearNameIt) {
  std::string refused;
  console_.QueueKeys("c1500");
  EXPECT_EQ(RunZefra(console_, files_, drives_, &refused), kExitRefusedYear);
  EXPECT_EQ(refused, "1500");
  EXPECT_FALSE(fs::exists(DriveCFile("")) && !fs::is_empty(DriveCFile("")));

  console::ScriptedConsole later;
  std::string none;
  later.QueueKeys("c1500199");  // refused, then three digits of a year and the end
  EXPECT_EQ(RunZefra(later, files_, drives_, &none), kExitRefusedYear);
  EXPECT_EQ(none, "1500");

  console::ScriptedConsole unrefused;
  std::string nothing;
  unrefused.QueueKeys("c19");
  EXPECT_EQ(RunZefra(unrefused, files_, drives_, &nothing), kExitBreak);
  EXPECT_EQ(nothing, "");
}

TEST_F(ZefraTest, EveryCountableYearGetsItsDaysPlusTwo) {
  struct Case {
    const char* year;
    std::uintmax_t bytes;
  };
  // The first year after the calendar reform, century rules both ways, beyond the diary's 2100.
  for (const Case& c : {Case{"1583", kCommonYearBytes}, Case{"1600", kLeapYearBytes},
                        Case{"1900", kCommonYearBytes}, Case{"2000", kLeapYearBytes},
                        Case{"2100", kCommonYearBytes}, Case{"9999", kCommonYearBytes}}) {
    SCOPED_TRACE(c.year);
    console::ScriptedConsole console;
    console.QueueKeys(std::string("a") + c.year);
    ASSERT_EQ(RunZefra(console, files_, drives_), 0);
    EXPECT_EQ(fs::file_size(drives_ / "drive_a" / c.year), c.bytes);
  }
}

// A YearFile of 1990 of the generated size with `text` on line 1 of 2 January (none when empty).
std::vector<std::uint8_t> Year1990With(std::string_view text) {
  std::vector<std::uint8_t> bytes(kCommonYearBytes, 0);
  if (!text.empty()) {
    const storage::LineRecord record = storage::FormRecord(text, "5");
    std::copy(record.begin(), record.end(), bytes.begin() + 14 * 70);
  }
  return bytes;
}

bool IsEmptyYear(const fs::path& path) {
  return fs::is_regular_file(fs::symlink_status(path)) && ReadBytes(path) == Year1990With("");
}

TEST_F(ZefraTest, ThreeRunsOverAYearWithEntriesLoseNone) {
  // Given entries in 1990 and a backup somebody made by hand under zefra's first name.
  fs::create_directories(DriveCFile(""));
  test_support::WriteBytes(DriveCFile("1990"), Year1990With("Erster Stand"));
  std::ofstream(DriveCFile("1990.BAK"), std::ios::binary) << "kept by hand";

  ASSERT_EQ(Run("c1990"), 0);
  test_support::WriteBytes(DriveCFile("1990"),
                           Year1990With("Zweiter Stand"));  // the diary wrote again
  console_.QueueKeys("c1990");
  ASSERT_EQ(RunZefra(console_, files_, drives_), 0);
  console_.QueueKeys("c1990");  // the third run finds a file without entries
  ASSERT_EQ(RunZefra(console_, files_, drives_), 0);

  EXPECT_EQ(NamesIn(DriveCFile("")),
            (std::vector<std::string>{"1990", "1990.BAK", "1990.BAK.2", "1990.BAK.3"}));
  EXPECT_EQ(
      ReadBytes(DriveCFile("1990.BAK")),
      (std::vector<std::uint8_t>{'k', 'e', 'p', 't', ' ', 'b', 'y', ' ', 'h', 'a', 'n', 'd'}));
  EXPECT_EQ(ReadBytes(DriveCFile("1990.BAK.2")), Year1990With("Erster Stand"));
  EXPECT_EQ(ReadBytes(DriveCFile("1990.BAK.3")), Year1990With("Zweiter Stand"));
  EXPECT_TRUE(IsEmptyYear(DriveCFile("1990")));
  EXPECT_EQ(fs::status(DriveCFile("1990")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ZefraTest, OnlyAFileThatMayHoldEntriesIsKept) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> old;
    bool kept;
  };
  std::vector<std::uint8_t> separators_only = Year1990With("");
  for (std::size_t at = 0; at < separators_only.size(); at += 70) {
    separators_only[at] = 1;  // what the diary writes for a line left empty
    separators_only[at + 1] = 0x7f;
  }
  std::vector<std::uint8_t> amount_only = Year1990With("");
  amount_only[70 * 100] = 1;
  amount_only[70 * 100 + 1] = '7';
  std::vector<std::uint8_t> longer = Year1990With("");
  longer.push_back(0);
  const Case cases[] = {
      {"as zefra made it", Year1990With(""), false},
      {"empty lines the diary wrote", separators_only, false},
      {"an amount without text", amount_only, true},
      {"a line of text", Year1990With("Text"), true},
      {"shorter than the year", std::vector<std::uint8_t>(700, 0), true},
      {"longer than the year", longer, true},
      {"nothing in it", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(drives_ / "drive_c");
    fs::create_directories(DriveCFile(""));
    test_support::WriteBytes(DriveCFile("1990"), c.old);
    console::ScriptedConsole console;
    console.QueueKeys("c1990");
    ASSERT_EQ(RunZefra(console, files_, drives_), 0);
    EXPECT_TRUE(IsEmptyYear(DriveCFile("1990")));
    if (c.kept) {
      EXPECT_EQ(NamesIn(DriveCFile("")), (std::vector<std::string>{"1990", "1990.BAK"}));
      EXPECT_EQ(ReadBytes(DriveCFile("1990.BAK")), c.old);
    } else {
      EXPECT_EQ(NamesIn(DriveCFile("")), std::vector<std::string>{"1990"});
    }
  }
}

TEST_F(ZefraTest, PlantedSymlinksAreNeverFollowed) {
  // Dangling links at the backup's, the temporary file's and another year's name lead outside.
  fs::create_directories(DriveCFile(""));
  test_support::WriteBytes(DriveCFile("1990"), Year1990With("Eintrag"));
  fs::create_symlink(root_ / "outside_bak", DriveCFile("1990.BAK"));
  fs::create_symlink(root_ / "outside_tmp", DriveCFile("1990.TMP"));
  fs::create_symlink(root_ / "outside_year", DriveCFile("1991"));
  ASSERT_EQ(Run("c1990"), 0);
  console_.QueueKeys("c1991");
  ASSERT_EQ(RunZefra(console_, files_, drives_), 0);

  for (const char* outside : {"outside_bak", "outside_tmp", "outside_year"}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / outside))) << outside;
  }
  EXPECT_EQ(NamesIn(DriveCFile("")),
            (std::vector<std::string>{"1990", "1990.BAK", "1990.BAK.2", "1991"}));
  EXPECT_TRUE(fs::is_symlink(DriveCFile("1990.BAK")));
  EXPECT_EQ(ReadBytes(DriveCFile("1990.BAK.2")), Year1990With("Eintrag"));
  EXPECT_TRUE(IsEmptyYear(DriveCFile("1990")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(DriveCFile("1991"))));
}

TEST_F(ZefraTest, AFailedFileOperationLeavesTheOldFileWhole) {
  struct Case {
    const char* name;
    Operation op;
    int n;
    int result;
    const char* report;
    bool new_file_in_place;  // only the folder's sync failed
  };
  const Case cases[] = {
      {"backup", Operation::kLink, 1, 5, "Runtime error 5: File access denied (C:1990)", false},
      {"create", Operation::kCreateNew, 1, 3, "Runtime error 3: Path not found (C:1990)", false},
      {"first write", Operation::kWrite, 1, 101, "Runtime error 101: Disk write error (C:1990)",
       false},
      {"a later write", Operation::kWrite, 2000, 162,
       "Runtime error 162: Hardware failure (C:1990)", false},
      {"sync", Operation::kSync, 1, 101, "Runtime error 101: Disk write error (C:1990)", false},
      {"close", Operation::kClose, 1, 150, "Runtime error 150: Disk is write-protected (C:1990)",
       false},
      {"rename", Operation::kRename, 1, 5, "Runtime error 5: File access denied (C:1990)", false},
      {"folder sync", Operation::kSyncFolder, 1, 162,
       "Runtime error 162: Hardware failure (C:1990)", true},
  };
  const std::vector<std::uint8_t> old = Year1990With("Eintrag");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(drives_ / "drive_c");
    fs::create_directories(DriveCFile(""));
    test_support::WriteBytes(DriveCFile("1990"), old);
    console::ScriptedConsole console;
    storage::FaultyFileSystem files(*real_);
    files.FailNth(c.op, c.n, static_cast<basics::IoResult>(c.result));
    console.QueueKeys("c1990");
    EXPECT_EQ(RunZefra(console, files, drives_), c.result);

    // The report below the "Bitte warten" line, which stays; no closing beep or message.
    EXPECT_EQ(console.TextRow(13).substr(0, std::string_view(c.report).size()), c.report);
    EXPECT_EQ(console.TextRow(13).find_first_not_of(' ', std::string_view(c.report).size()),
              std::string::npos);
    EXPECT_NE(console.TextRow(12).find("Bitte warten"), std::string::npos);
    EXPECT_TRUE(console.Tones().empty());
    // The year's name holds the old file or, when only the folder's sync failed, the new one;
    // the old entries are in 1990 or its backup, and no temporary file is left.
    if (c.new_file_in_place) {
      EXPECT_TRUE(IsEmptyYear(DriveCFile("1990")));
    } else {
      EXPECT_EQ(ReadBytes(DriveCFile("1990")), old);
    }
    // A backup that would still be a second name of the year's file (which the diary writes in
    // place) is removed again; one that outlived the rename is the old file's only name.
    if (c.new_file_in_place) {
      EXPECT_EQ(NamesIn(DriveCFile("")), (std::vector<std::string>{"1990", "1990.BAK"}));
      EXPECT_EQ(ReadBytes(DriveCFile("1990.BAK")), old);
      EXPECT_EQ(fs::hard_link_count(DriveCFile("1990.BAK")), 1U);
    } else {
      EXPECT_EQ(NamesIn(DriveCFile("")), std::vector<std::string>{"1990"});
      EXPECT_EQ(fs::hard_link_count(DriveCFile("1990")), 1U);
    }
    if (c.op == Operation::kLink) {
      EXPECT_EQ(files.Calls(Operation::kCreateNew), 0);  // nothing written without a backup
    }
  }
}

// Passes every call on and ends the process with SIGKILL at call number `kill_at` (every call
// of every kind counted, the record calls of the files it opened included; 0: never), the way a
// power cut or `kill -9` stops zefra between two of its writes.
class KillingFileSystem final : public storage::FileSystem {
 public:
  KillingFileSystem(storage::FileSystem& inner, int kill_at)
      : inner_(inner), steps_(std::make_shared<Counter>()) {
    steps_->kill_at = kill_at;
  }
  int Steps() const { return steps_->taken; }

  storage::IoResult OpenExisting(const fs::path& path, std::size_t size,
                                 std::unique_ptr<storage::RecordFile>& file) override {
    steps_->Step();
    return Wrap(inner_.OpenExisting(path, size, file), file);
  }
  storage::IoResult Create(const fs::path& path, std::size_t size,
                           std::unique_ptr<storage::RecordFile>& file) override {
    steps_->Step();
    return Wrap(inner_.Create(path, size, file), file);
  }
  storage::IoResult CreateNew(const fs::path& path, std::size_t size,
                              std::unique_ptr<storage::RecordFile>& file) override {
    steps_->Step();
    return Wrap(inner_.CreateNew(path, size, file), file);
  }
  storage::IoResult Rename(const fs::path& from, const fs::path& to) override {
    steps_->Step();
    return inner_.Rename(from, to);
  }
  storage::IoResult Link(const fs::path& from, const fs::path& to) override {
    steps_->Step();
    return inner_.Link(from, to);
  }
  storage::IoResult Remove(const fs::path& path) override {
    steps_->Step();
    return inner_.Remove(path);
  }
  storage::IoResult SyncFolder(const fs::path& folder) override {
    steps_->Step();
    return inner_.SyncFolder(folder);
  }
  bool Exists(const fs::path& path) override { return inner_.Exists(path); }
  storage::IoResult OpenReadOnly(const fs::path& path, std::size_t size,
                                 std::unique_ptr<storage::RecordFile>& file) override {
    steps_->Step();
    return Wrap(inner_.OpenReadOnly(path, size, file), file);
  }
  storage::IoResult IdentityOf(const fs::path& path, storage::FileIdentity& identity) override {
    steps_->Step();
    return inner_.IdentityOf(path, identity);
  }

 private:
  struct Counter {
    int kill_at = 0;
    int taken = 0;
    void Step() {
      if (++taken == kill_at) ::raise(SIGKILL);
    }
  };
  class File final : public storage::RecordFile {
   public:
    File(std::unique_ptr<storage::RecordFile> inner, std::shared_ptr<Counter> steps)
        : inner_(std::move(inner)), steps_(std::move(steps)) {}
    storage::IoResult Seek(std::uint32_t record) override {
      steps_->Step();
      return inner_->Seek(record);
    }
    storage::IoResult Read(std::span<std::uint8_t> record) override {
      steps_->Step();
      return inner_->Read(record);
    }
    storage::IoResult Write(std::span<const std::uint8_t> record) override {
      steps_->Step();
      return inner_->Write(record);
    }
    storage::IoResult Sync() override {
      steps_->Step();
      return inner_->Sync();
    }
    storage::IoResult Close() override {
      steps_->Step();
      return inner_->Close();
    }
    storage::IoResult Allocate(std::uint32_t first, std::uint32_t count) override {
      steps_->Step();
      return inner_->Allocate(first, count);
    }
    storage::IoResult Identity(storage::FileIdentity& identity) override {
      steps_->Step();
      return inner_->Identity(identity);
    }

   private:
    std::unique_ptr<storage::RecordFile> inner_;
    std::shared_ptr<Counter> steps_;
  };
  storage::IoResult Wrap(storage::IoResult result, std::unique_ptr<storage::RecordFile>& file) {
    if (result == basics::IoResult::kOk && file)
      file = std::make_unique<File>(std::move(file), steps_);
    return result;
  }

  storage::FileSystem& inner_;
  std::shared_ptr<Counter> steps_;
};

TEST_F(ZefraTest, KilledBetweenAnyTwoWritesTheOldYearSurvives) {
  const std::vector<std::uint8_t> old = Year1990With("Eintrag");
  const auto start = [&] {
    fs::remove_all(drives_ / "drive_c");
    fs::create_directories(DriveCFile(""));
    test_support::WriteBytes(DriveCFile("1990"), old);
  };
  start();
  KillingFileSystem counting(*real_, 0);
  console_.QueueKeys("c1990");
  ASSERT_EQ(RunZefra(console_, counting, drives_), 0);
  const int steps = counting.Steps();

  // Every step of the check of the old file, its backup and the temporary file's start (the
  // entry stands in record 15, so the check ends there), one write in the middle, and every step
  // from the last writes to the folder's sync.
  std::vector<int> kill_points;
  for (int step = 1; step <= 24; ++step) kill_points.push_back(step);
  kill_points.push_back(steps / 2);
  for (int step = steps - 6; step <= steps; ++step) kill_points.push_back(step);
  for (const int kill_at : kill_points) {
    SCOPED_TRACE(kill_at);
    start();
    EXPECT_EXIT(
        {
          console::ScriptedConsole console;
          console.QueueKeys("c1990");
          KillingFileSystem files(*real_, kill_at);
          RunZefra(console, files, drives_);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    // The year's name holds the old file or the new one, each whole, and the entries are there.
    const fs::path year = DriveCFile("1990");
    ASSERT_TRUE(ReadBytes(year) == old || IsEmptyYear(year));
    ASSERT_TRUE(ReadBytes(year) == old || ReadBytes(DriveCFile("1990.BAK")) == old);
    // The next run clears up what the killed one left.
    console::ScriptedConsole console;
    console.QueueKeys("c1990");
    ASSERT_EQ(RunZefra(console, files_, drives_), 0);
    EXPECT_TRUE(IsEmptyYear(year));
    for (const std::string& name : NamesIn(DriveCFile(""))) {
      if (name != "1990") {
        EXPECT_EQ(ReadBytes(DriveCFile(name)), old) << name;
      }
    }
  }
}

TEST_F(ZefraTest, ANameThatCannotBeLookedAtIsKeptAsABackup) {
  // A symlink loop: stat fails with ELOOP, not "no such file", so what stands at the name may
  // hold entries and is kept before the new file takes the name.
  fs::create_directories(DriveCFile(""));
  fs::create_symlink("1990", DriveCFile("1990"));
  EXPECT_EQ(Run("c1990"), 0);
  EXPECT_EQ(NamesIn(DriveCFile("")), (std::vector<std::string>{"1990", "1990.BAK"}));
  EXPECT_TRUE(fs::is_symlink(DriveCFile("1990.BAK")));
  EXPECT_TRUE(IsEmptyYear(DriveCFile("1990")));
}

TEST_F(ZefraTest, WhileADiaryHoldsTheFolderNothingIsTouched) {
  fs::create_directories(DriveCFile(""));
  test_support::WriteBytes(DriveCFile("1990"), Year1990With("Eintrag"));
  const storage::FolderLock diary(DriveCFile(""));
  ASSERT_TRUE(diary.Held());

  EXPECT_EQ(Run("c1990"), 5);
  const std::string report = "Runtime error 5: Diary is open, the year stays as it is (C:1990)";
  EXPECT_EQ(console_.TextRow(13).substr(0, report.size()), report);
  EXPECT_TRUE(console_.Tones().empty());
  EXPECT_EQ(NamesIn(DriveCFile("")), std::vector<std::string>{"1990"});
  EXPECT_EQ(ReadBytes(DriveCFile("1990")), Year1990With("Eintrag"));
  EXPECT_EQ(files_.Calls(Operation::kOpen) + files_.Calls(Operation::kCreateNew), 0);
}

TEST_F(ZefraTest, AnotherZefraAtWorkIsNamedAsSuch) {
  fs::create_directories(DriveCFile(""));
  test_support::WriteBytes(DriveCFile("1990"), Year1990With("Eintrag"));
  // A process called zefra holds the folder's lock until the pipe closes.
  int ready[2];
  int done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(done[1]);
    ::prctl(PR_SET_NAME, "zefra");
    const storage::FolderLock lock(DriveCFile(""));
    const char held = lock.Held() ? 'y' : 'n';
    if (::write(ready[1], &held, 1) != 1) std::_Exit(1);
    char end = 0;
    std::_Exit(::read(done[0], &end, 1) >= 0 ? 0 : 1);
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');

  EXPECT_EQ(Run("c1990"), 5);
  const std::string report =
      "Runtime error 5: Another zefra is at work, the year stays as it is (C:1990)";
  EXPECT_EQ(console_.TextRow(13).substr(0, report.size()), report);
  ::close(done[1]);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ::close(done[0]);
  EXPECT_EQ(ReadBytes(DriveCFile("1990")), Year1990With("Eintrag"));
}

TEST_F(ZefraTest, ADriveLetterWithoutADriveIsAMissingPath) {
  EXPECT_EQ(Run("b1990"), 3);
  EXPECT_EQ(console_.TextRow(13).substr(0, 40), "Runtime error 3: Path not found (B:1990)");
  EXPECT_FALSE(fs::exists(drives_ / "drive_b"));
}

TEST_F(ZefraTest, CtrlBreakBeforeTheYearIsCompleteCreatesNothing) {
  EXPECT_EQ(Run("c19"), kExitBreak);
  EXPECT_FALSE(fs::exists(DriveCFile("1990")));
  EXPECT_EQ(files_.Calls(Operation::kOpen), 0);
}

}  // namespace
}  // namespace generator
