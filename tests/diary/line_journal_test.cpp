// SPDX-License-Identifier: MIT
// The line journal through the whole diary: a line is in the journal from its Enter until its
// month is written; what a run leaves there is written back at the next start by the record's
// old and new bytes; a damaged or unreadable journal stops nothing and loses nothing; a failed
// last save ends with exit code 1 and says where the lines are; a quit while a line is edited
// takes the line.

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "diary_fixture.h"
#include "faulty_journal_files.h"
#include "storage/journal_format.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/message_language.h"

namespace diary::testing {
namespace {

using Op = storage::FaultyFileSystem::Operation;

// Fixture for runs that begin with a known year file and, in many tests, a journal made
// beforehand. The helpers build a journal in the diary's own entry format, run the diary on
// scripted keys, and read the year file and the state folder back afterwards.
class LineJournalTest : public DiaryTest {
 protected:
  void SetUp() override {
    DiaryTest::SetUp();
    // 1990 is the year that has a file in each test; a test that needs a year without one uses
    // 1991.
    MakeYearFile(1990);
  }
  // The entry of line 1 of 31 January 1990, from `old_text` to `new_text`.
  static storage::JournalEntry EntryOfLineOne(std::string_view old_text,
                                              std::string_view new_text) {
    // The amount is "5" on both sides, so an entry's old bytes match the file only if the line was
    // also put there with amount "5". A line stored as "Alt" with an empty amount would count as
    // other bytes, since whole records are compared.
    return {"drive_c/diarix/1990",
            static_cast<std::uint32_t>(storage::RecordNumber(31, 1, 1990, 1)),
            storage::FormRecord(old_text, "5"), storage::FormRecord(new_text, "5")};
  }
  void WriteJournal(const std::vector<std::uint8_t>& bytes) {
    // The state folder may not be there yet, because the diary makes it only when it has something
    // to keep.
    std::filesystem::create_directories(StateFolder());
    test_support::WriteBytes(JournalPath(), bytes);
  }
  static Bytes ReadAll(const std::filesystem::path& path) { return test_support::ReadBytes(path); }
  std::string StoredText(int day, int month, int line) {
    // Fixes the year at 1990. This form hides the base's one with a year, so the base has to be
    // named here; without the qualifier the call would not find it.
    return DiaryTest::StoredText(day, month, 1990, line);
  }
  // Starts on 15 March 1990 (away from January) and quits at once; returns the exit code.
  int StartAndQuit() {
    // No key is queued, so the run ends at its first read. Since March is the month loaded and
    // saved, a change in January can come only from the journal.
    StartConsole({1990, 3, 15, 4});
    return RunDiary();
  }
  // A flash is recognised by its tone, which differs from the {440, 100} of a load or save.
  int Flashes() { return CountTone(con().Tones(), {200, 500}); }
  static mode_t Mode(const std::filesystem::path& path) {
    // Zeroed first, so a path that cannot be examined gives mode 0 and fails the comparison
    // instead of yielding leftover bytes.
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Keeps the permission bits and drops the file type, so that the result can be compared with
    // 0600 or 0700.
    return info.st_mode & 0777;
  }
};

TEST_F(LineJournalTest, ALineIsInTheJournalFromItsEnterUntilItsMonthIsWritten) {
  auto& c = StartConsole({1990, 1, 31, 3});
  c.QueueKey(kEnter);
  c.QueueKeys("Neu");
  c.QueueKey(kEnter);
  c.QueueKey(kEsc);
  c.QueueKey(kEsc);
  storage::DecodedJournal at_esc;
  mode_t at_esc_mode = 0;
  c.SetBeforeReadKey([&](std::size_t read) {
    // Five keys have been read once Enter, N, e, u and Enter are taken, so the diary now waits for
    // the first Esc: the line is committed and the month not yet saved. The journal has to be
    // captured here because the save at exit removes it.
    if (read != 5) return;
    at_esc = storage::DecodeJournal(ReadAll(JournalPath()));
    at_esc_mode = Mode(JournalPath());
  });

  EXPECT_EQ(RunDiary(), 0);

  // Before the save: one entry, naming the file, the record, what the file held and the line.
  ASSERT_EQ(at_esc.entries.size(), 1u);
  // A reference into the vector, which is safe to take only after the assertion above has shown
  // that there is an entry.
  const auto& entry = at_esc.entries[0];
  EXPECT_EQ(entry.year_file, "drive_c/diarix/1990");
  EXPECT_EQ(entry.record, static_cast<std::uint32_t>(storage::RecordNumber(31, 1, 1990, 1)));
  // The old side is the record as the new year file held it, which the next start needs in order
  // to tell an untouched line from one changed elsewhere.
  EXPECT_EQ(entry.old_bytes, storage::EmptyRecord());
  EXPECT_EQ(entry.new_bytes, storage::FormRecord("Neu", ""));
  EXPECT_TRUE(at_esc.damaged.empty());
  // The folder outlives the journal, so its mode can be read after the run, while the journal's
  // mode had to be taken in the hook.
  EXPECT_EQ(Mode(StateFolder()), 0700u);
  EXPECT_EQ(at_esc_mode, 0600u);
  // After the save: the line is in the YearFile and the journal is gone.
  EXPECT_EQ(StoredText(31, 1, 1), "Neu");
  EXPECT_FALSE(std::filesystem::exists(JournalPath()));
  EXPECT_TRUE(reports_.empty());
}

TEST_F(LineJournalTest, F4AndF6CommitsAreJournaledToo) {
  PutLine(31, 1, 1990, 1, "Alt", "5");
  auto& c = StartConsole({1990, 1, 31, 3});
  c.QueueKey(kEnter);  // line 1: F4 empties the text, Enter takes the empty text
  c.QueueExtended(kF4);
  c.QueueKey(kEnter);
  c.QueueKey(kEnter);  // line 2: a text typed
  c.QueueKeys("Wieder");
  c.QueueKey(kEnter);
  c.QueueKey(kEnter);  // line 3: F6 recalls it
  c.QueueExtended(kF6);
  c.QueueKey(kEnter);
  std::vector<storage::JournalEntry> entries;
  // What a kill before the save would leave: the journal.
  c.SetBeforeReadKey([&](std::size_t) {
    // The hook runs before each read. With no key left, all three lines are committed and the
    // diary is about to quit, which is the last moment before the save.
    if (c.KeysLeft() == 0) entries = storage::DecodeJournal(ReadAll(JournalPath())).entries;
  });

  EXPECT_EQ(RunDiary(), 0);

  // Fatal on a mismatch, because the checks below index the entries. Their order is that in which
  // the lines were committed.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].old_bytes, storage::FormRecord("Alt", "5"));
  EXPECT_EQ(entries[0].new_bytes, storage::FormRecord("", "5"));
  EXPECT_EQ(entries[1].new_bytes, storage::FormRecord("Wieder", ""));
  EXPECT_EQ(entries[2].new_bytes, storage::FormRecord("Wieder", ""));
  EXPECT_EQ(entries[2].record, entries[0].record + 2);
}

TEST_F(LineJournalTest, AnEditThatChangesNothingWritesNoEntry) {
  auto& c = StartConsole({1990, 1, 31, 3});
  c.QueueKey(kEnter);
  c.QueueKey(kEnter);  // the empty text taken as it was
  // Starts as true so that the test fails if the hook never sees the second key read.
  bool journal_made = true;
  c.SetBeforeReadKey([&](std::size_t read) {
    // Both Enters are read by now, so the edit is finished. The folder is checked rather than the
    // journal alone: an unchanged line must not even cause the folder to be made.
    if (read == 2) journal_made = std::filesystem::exists(StateFolder());
  });
  EXPECT_EQ(RunDiary(), 0);
  EXPECT_FALSE(journal_made);
}

TEST_F(LineJournalTest, LinesWrittenBackAreToldInTheUsersLanguageWithTheirCount) {
  struct Case {
    int lines;
    bool german;
    std::string report;
  };
  const Case cases[] = {
      {1, false, "diarix: 1 line of 1990 written back from the journal"},
      {2, false, "diarix: 2 lines of 1990 written back from the journal"},
      {1, true, "diarix: 1 Zeile von 1990 aus dem Journal zurückgeschrieben"},
      {2, true, "diarix: 2 Zeilen von 1990 aus dem Journal zurückgeschrieben"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::to_string(test.lines) + (test.german ? " German" : " English"));
    // Lives for one pass of the loop, so the language set for a German case ends with that case.
    std::optional<test_support::GermanMessages> german;
    if (test.german) {
      german.emplace();
      // Skipping leaves the whole test, not just this case. The English cases stand first in the
      // table and have run by then.
      if (!german->Available()) GTEST_SKIP() << "no de_DE.UTF-8 locale or catalogue for the tests";
    }
    // Each case starts from an empty state folder and a new year file, so neither a journal nor
    // lines of the case before can change the count.
    std::filesystem::remove_all(StateFolder());
    MakeYearFile(1990);
    std::vector<std::uint8_t> journal;
    for (int line = 1; line <= test.lines; ++line) {
      PutLine(31, 1, 1990, line, "Alt", "5");
      const storage::JournalEntry entry{
          "drive_c/diarix/1990",
          static_cast<std::uint32_t>(storage::RecordNumber(31, 1, 1990, line)),
          storage::FormRecord("Alt", "5"), storage::FormRecord("Neu", "5")};
      const auto bytes = storage::EncodeJournalEntry(entry);
      // A journal is its entries one after the other, so joining the encoded bytes gives what
      // several commits would have left.
      journal.insert(journal.end(), bytes.begin(), bytes.end());
    }
    WriteJournal(journal);
    reports_.clear();
    StartConsole({1990, 1, 31, 3});
    con().QueueKey('r');

    EXPECT_EQ(RunDiary(), 0);

    EXPECT_EQ(reports_, std::vector<std::string>{test.report});
  }
}

TEST_F(LineJournalTest, TheNextStartWritesBackByWhatTheRecordHolds) {
  struct Case {
    const char* name;
    const char* file_holds;
    bool full_day;  // lines 2 to 14 of 31 January in use
    const char* stored_after;
    const char* line_two_after;  // empty: as before
    std::vector<std::string> reports;
    const char* rescued;              // in the rescue file, or null
    const char* journal_old = "Alt";  // "Neu" too: typed while the month could not be read
  };
  const std::string rescue = RescuePath().string();
  const std::vector<Case> cases = {
      {"old bytes: the new ones are written",
       "Alt",
       false,
       "Neu",
       "",
       {"diarix: 1 line of 1990 written back from the journal"},
       nullptr},
      {"new bytes already: nothing to do", "Neu", false, "Neu", "", {}, nullptr},
      {"other bytes: both kept, the file's in the day's first empty line",
       "Fremd",
       false,
       "Neu",
       "Fremd",
       {"diarix: 1 line of 1990 written back from the journal",
        "diarix: 1 line of 1990 changed elsewhere moved to an empty line of its day"},
       nullptr},
      {"other bytes on a full day: the file's rescued",
       "Fremd",
       true,
       "Neu",
       "voll2",
       {"diarix: 1 line of 1990 written back from the journal",
        "diarix: 1 line of 1990 changed elsewhere found no empty line on its day; kept in " +
            rescue},
       "\"Fremd\""},
      {"typed while the month could not be read: rescued, and said so",
       "Fremd",
       false,
       "Fremd",
       "",
       {"diarix: 1 line of 1990 typed while the month could not be read; the journal's version "
        "is kept in " +
        rescue},
       "\"Neu\" \"5\" while its month could not be read",
       "Neu"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::filesystem::remove_all(StateFolder());
    MakeYearFile(1990);
    PutLine(31, 1, 1990, 1, test.file_holds, "5");
    if (test.full_day) {
      for (int line = 2; line <= storage::kLinesPerDay; ++line)
        PutLine(31, 1, 1990, line, "voll" + std::to_string(line), "");
    }
    WriteJournal(storage::EncodeJournalEntry(EntryOfLineOne(test.journal_old, "Neu")));
    // Written before the title: the start-up load of January already shows it.
    StartConsole({1990, 1, 31, 3});
    con().QueueKey('r');
    // Line 1 as it stands on the screen at the first key, a cell more than the text.
    std::string shown;
    // The extra cell shows up remains of a longer text: "Neu" is read over 4 cells, and drawn over
    // an uncleared "Fremd" it would read "Neum" instead of "Neu ".
    const int cells = static_cast<int>(std::string_view(test.stored_after).size()) + 1;
    con().SetBeforeReadKey([&](std::size_t) {
      shown = console::BitmapTextAt(con().surface(), 25, 56, console::kLightGreen, cells);
    });

    EXPECT_EQ(RunDiary(), 0);

    EXPECT_EQ(shown, std::string(test.stored_after) + " ");
    EXPECT_EQ(StoredText(31, 1, 1), test.stored_after);
    EXPECT_EQ(StoredText(31, 1, 2), test.line_two_after);
    EXPECT_EQ(reports_, test.reports);
    // Holds for each case, also where nothing was written or the entry was rescued: once dealt
    // with, an entry must not be applied again by a later start.
    EXPECT_FALSE(std::filesystem::exists(JournalPath()));
    // The rescue file is made only when a version of the line found no place in the year file.
    EXPECT_EQ(std::filesystem::exists(RescuePath()), test.rescued != nullptr);
    if (test.rescued != nullptr) {
      const auto text = ReadAll(RescuePath());
      const std::string rescued(text.begin(), text.end());
      // The rescued text must name its day and line, or the user could not tell where it belongs.
      EXPECT_NE(rescued.find("31.1.1990 line 1"), std::string::npos) << rescued;
      EXPECT_NE(rescued.find(test.rescued), std::string::npos) << rescued;
    }
  }
}

TEST_F(LineJournalTest, AYearFileTheJournalNeedsIsMadeFirst) {
  // Typed on 2 January 1991, a year without a file, and never saved.
  const auto record = static_cast<std::uint32_t>(storage::RecordNumber(2, 1, 1991, 3));
  // The run below starts in 1990, so the journal alone gives a reason to make the file of 1991.
  WriteJournal(storage::EncodeJournalEntry({"drive_c/diarix/1991", record, storage::EmptyRecord(),
                                            storage::FormRecord("Zweiter", "2")}));

  EXPECT_EQ(StartAndQuit(), 0);

  const auto bytes = FileBytes(1991);
  // The file must have the full size of a year, not just reach as far as the record written. Fatal
  // on a mismatch, because the next check reads a record out of these bytes.
  ASSERT_EQ(bytes.size(),
            static_cast<std::size_t>(storage::GeneratedRecordCount(1991)) * storage::kRecordSize);
  EXPECT_EQ(RecordOf(bytes, static_cast<int>(record)), LineRecordBytes("Zweiter", "2"));
  EXPECT_EQ(reports_,
            std::vector<std::string>{"diarix: 1 line of 1991 written back from the journal"});
}

TEST_F(LineJournalTest, ADamagedJournalWritesOnlyWhatChecksAndKeepsTheRest) {
  PutLine(31, 1, 1990, 1, "Alt", "5");
  PutLine(31, 1, 1990, 2, "Alt", "5");
  const auto good = storage::EncodeJournalEntry(EntryOfLineOne("Alt", "Gut"));
  auto corrupted = storage::EncodeJournalEntry(
      {"drive_c/diarix/1990", static_cast<std::uint32_t>(storage::RecordNumber(31, 1, 1990, 2)),
       storage::FormRecord("Alt", "5"), storage::FormRecord("Kaputt", "5")});
  // Flips a single bit and keeps the length, so the entry looks whole and only its check can
  // reveal the damage.
  corrupted[20] ^= 0x40;
  const auto torn_source = storage::EncodeJournalEntry(EntryOfLineOne("Gut", "Zerrissen"));
  // The damaged entry comes first, so the reader has to find the start of the good one behind it.
  // The last 30 bytes stand for an append that was cut short.
  std::vector<std::uint8_t> journal = corrupted;
  journal.insert(journal.end(), good.begin(), good.end());
  journal.insert(journal.end(), torn_source.begin(), torn_source.begin() + 30);
  WriteJournal(journal);

  EXPECT_EQ(StartAndQuit(), 0);

  EXPECT_EQ(StoredText(31, 1, 1), "Gut");
  EXPECT_EQ(StoredText(31, 1, 2), "Alt");
  ASSERT_EQ(reports_.size(), 2u);
  // Both damaged stretches are added up in one report: the whole corrupted entry and the 30 bytes
  // of the torn one. It comes before the report of the line written back.
  EXPECT_EQ(reports_[0], "diarix: " + std::to_string(corrupted.size() + 30) +
                             " damaged bytes of the journal were skipped; they are kept in " +
                             RescuePath().string());
  EXPECT_EQ(reports_[1], "diarix: 1 line of 1990 written back from the journal");
  const auto rescue = ReadAll(RescuePath());
  EXPECT_NE(std::string(rescue.begin(), rescue.end()).find("damaged journal bytes at offset 0"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(JournalPath()));
}

TEST_F(LineJournalTest, AJournalThatCannotBeReadIsKeptAndTheDiaryGoesOn) {
  const auto bytes = storage::EncodeJournalEntry(EntryOfLineOne("", "Neu"));
  WriteJournal(bytes);
  FaultyJournalFiles faulty(journal_files_ref());
  // The journal exists on disk with a sound entry; just the reading of it fails, so the diary
  // cannot know what it would lose by replacing it.
  faulty.FailReads(basics::IoResult::kReadFailed);
  UseJournalFiles(faulty);

  EXPECT_EQ(StartAndQuit(), 0);

  EXPECT_EQ(reports_, std::vector<std::string>{"diarix: the journal " + JournalPath().string() +
                                               " cannot be read (Disk read error); it is kept as "
                                               "it is"});
  // Byte for byte the same, so a later start that can read the journal still finds the line.
  EXPECT_EQ(ReadAll(JournalPath()), bytes);
  EXPECT_EQ(CountTone(con().Tones(), {440, 100}), 2);  // the load and the save, as always
}

TEST_F(LineJournalTest, AHugeJournalIsReadOnlyInPartAndMovedAside) {
  // A sparse journal of 1 GB: an entry, then zeros, and an entry past what is read. The start
  // reads a bounded part, writes its line back, dumps only the first damaged bytes and keeps the
  // whole file aside; the next start finds a journal of the usual size.
  const auto line_one = [](int day, std::string_view text) {
    return storage::EncodeJournalEntry(
        {"drive_c/diarix/1990", static_cast<std::uint32_t>(storage::RecordNumber(day, 1, 1990, 1)),
         storage::EmptyRecord(), storage::FormRecord(text, "")});
  };
  const auto first = line_one(31, "vorn");
  const auto past = line_one(1, "hinten");
  WriteJournal(first);
  // 2 to the power of 30 is 1,073,741,824 bytes. Growing the file fills it with zeros that need
  // not take up disk space.
  const std::uintmax_t end = std::uintmax_t{1} << 30;
  std::filesystem::resize_file(JournalPath(), end);
  {
    // Opened for reading and writing, since opening for writing alone would empty the file. The
    // block closes the stream, so the entry is on disk before the diary starts.
    std::fstream io(JournalPath(), std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(end));
    io.write(reinterpret_cast<const char*>(past.data()), static_cast<std::streamsize>(past.size()));
  }
  const auto too_large = StateFolder() / storage::kTooLargeName;

  EXPECT_EQ(StartAndQuit(), 0);

  EXPECT_EQ(StoredText(31, 1, 1), "vorn");
  // The entry behind the zeros is intact and would apply if it were read, so an empty line shows
  // that reading stopped before it.
  EXPECT_EQ(StoredText(1, 1, 1), "");
  ASSERT_GE(reports_.size(), 2U);
  EXPECT_EQ(reports_[0], "diarix: the journal " + JournalPath().string() +
                             " is larger than any journal the diary writes; its first 8 MB were "
                             "read, and it is kept whole as " +
                             too_large.string());
  // The length includes the entry at the end, so the file was set aside whole and not cut to the
  // part that was read.
  EXPECT_EQ(std::filesystem::file_size(too_large), end + past.size());
  // Less than 16,384 bytes, although nearly all of the 8 MB read are damaged: the dump is cut off
  // and says so.
  EXPECT_LT(std::filesystem::file_size(RescuePath()), 16U << 10);
  EXPECT_NE(test_support::ReadText(RescuePath()).find("more bytes not shown"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(JournalPath()));
}

TEST_F(LineJournalTest, ANamedPipeAsJournalOrRescueFileHoldsNothingUp) {
  // Nobody writes to or reads from the pipes: the start, every line and the exit go on as with
  // a journal that cannot be read or written, and the pipes stay as they are.
  for (const std::string_view name : {storage::kJournalName, storage::kRescueName}) {
    SCOPED_TRACE(name);
    // The pipe has to be made where the diary would put its own file, so nothing from the case
    // before may stand there.
    std::filesystem::remove_all(StateFolder());
    std::filesystem::create_directories(StateFolder());
    const auto pipe = StateFolder() / std::string(name);
    // Opening a pipe normally waits for the other end, which nobody opens here. If the diary
    // opened it that way, the test would hang instead of failing.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    if (name == storage::kRescueName) {
      // A damaged journal, whose bytes have to go to the rescue file.
      WriteJournal({'D', 'X', 'J', '2', 1, 2, 3});
    }
    auto& c = StartConsole({1990, 1, 31, 3});
    c.QueueKey(kEnter);
    c.QueueKeys("eins");
    c.QueueKey(kEnter);
    c.QueueKey(kEsc);
    c.QueueKey(kEsc);
    EXPECT_EQ(RunDiary(), 0);
    EXPECT_EQ(StoredText(31, 1, 1), "eins");
    // The pipe must not be replaced by a regular file or removed, even though the journal is
    // normally deleted after the save.
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_FALSE(reports_.empty());  // the journal that cannot be read, or its damage kept
  }
}

TEST_F(LineJournalTest, AJournalThatCannotBeWrittenFlashesOnceAndTheLinesAreStillSaved) {
  FaultyJournalFiles faulty(journal_files_ref());
  // Fails the first append and those after it, so neither line reaches the journal.
  faulty.FailAppendsFrom(1, basics::IoResult::kWriteFailed);
  UseJournalFiles(faulty);
  auto& c = StartConsole({1990, 1, 31, 3});
  for (const char* text : {"eins", "zwei"}) {
    c.QueueKey(kEnter);
    c.QueueKeys(text);
    c.QueueKey(kEnter);
  }
  c.QueueKey(kEsc);
  c.QueueKey(kEsc);

  EXPECT_EQ(RunDiary(), 0);

  // The second line tries the journal again even though the first append failed; only the flash is
  // not repeated.
  EXPECT_EQ(faulty.Appends(), 2);
  EXPECT_EQ(Flashes(), 1);
  EXPECT_EQ(StoredText(31, 1, 1), "eins");
  EXPECT_EQ(StoredText(31, 1, 2), "zwei");
}

TEST_F(LineJournalTest, AFailedLastSaveEndsWithCodeOneAndTheNextStartWritesTheLine) {
  storage::FaultyFileSystem faulty(*files_);
  // Writes to the year file fail while opening it and reading the month still work. The journal
  // does not go through this file system, so it takes the line.
  faulty.FailFrom(Op::kWrite, 1, basics::IoResult::kWriteFailed);
  UseFileSystem(faulty);
  auto& c = StartConsole({1990, 1, 31, 3});
  c.QueueKey(kEnter);
  c.QueueKeys("Neu");
  c.QueueKey(kEnter);
  c.QueueKey(kEsc);
  c.QueueKey(kEsc);

  EXPECT_EQ(RunDiary(), 1);

  EXPECT_EQ(reports_, std::vector<std::string>{
                          "diarix: January 1990 was not written to " + YearFile(1990).string() +
                          "; its lines are in the journal " + JournalPath().string() +
                          " and will be written by the next start that can"});
  // The failed save left the line as it was, so the "Neu" found after the second start can come
  // only from the journal.
  EXPECT_EQ(StoredText(31, 1, 1), "");

  // Back to the working file system before the second start, which writes the line back although
  // it loads and saves March.
  UseFileSystem(*files_);
  EXPECT_EQ(StartAndQuit(), 0);
  EXPECT_EQ(StoredText(31, 1, 1), "Neu");
  EXPECT_FALSE(std::filesystem::exists(JournalPath()));
}

TEST_F(LineJournalTest, AFullDiskFailsTheSaveBeforeAnyRecordChanges) {
  PutLine(31, 1, 1990, 1, "Alt", "5");
  const auto before = FileBytes(1990);
  storage::FaultyFileSystem faulty(*files_);
  // Space is reserved before the first record is written. Failing there shows that a full disk is
  // noticed while the file is still whole.
  faulty.FailNth(Op::kAllocate, 1, basics::IoResult::kWriteFailed);
  UseFileSystem(faulty);
  auto& c = StartConsole({1990, 1, 31, 3});
  c.QueueKey(kEnter);
  c.QueueKeys("Neu");
  c.QueueKey(kEnter);

  EXPECT_EQ(RunDiary(), 1);

  // Not one write was tried, so the month cannot be left half old and half new.
  EXPECT_EQ(faulty.Calls(Op::kWrite), 0);
  EXPECT_EQ(FileBytes(1990), before);
  EXPECT_EQ(Flashes(), 1);
  // The journal stays, since it now holds the only copy of "Neu".
  EXPECT_TRUE(std::filesystem::exists(JournalPath()));
}

// Writing refused, reading allowed: a read-only file, folder or mount.
class ReadOnlyFileSystem final : public storage::FileSystem {
 public:
  // Keeps a reference to the real file system, which must outlive this object. Questions and reads
  // are passed on to it; whatever could change the disk is refused.
  explicit ReadOnlyFileSystem(storage::FileSystem& inner) : inner_(inner) {}
  storage::IoResult OpenExisting(const std::filesystem::path&, std::size_t,
                                 std::unique_ptr<storage::RecordFile>& file) override {
    // Clears the caller's handle along with the error, so that a file opened earlier cannot be
    // mistaken for the result of this call.
    file.reset();
    return basics::IoResult::kReadOnly;
  }
  storage::IoResult Create(const std::filesystem::path&, std::size_t,
                           std::unique_ptr<storage::RecordFile>& file) override {
    file.reset();
    return basics::IoResult::kReadOnly;
  }
  storage::IoResult Rename(const std::filesystem::path&, const std::filesystem::path&) override {
    return basics::IoResult::kReadOnly;
  }
  // Answers truthfully, so the year file is seen to exist and is not taken for one that has to be
  // made.
  bool Exists(const std::filesystem::path& path) override { return inner_.Exists(path); }
  storage::IoResult CreateNew(const std::filesystem::path&, std::size_t,
                              std::unique_ptr<storage::RecordFile>& file) override {
    file.reset();
    return basics::IoResult::kReadOnly;
  }
  storage::IoResult Link(const std::filesystem::path&, const std::filesystem::path&) override {
    return basics::IoResult::kReadOnly;
  }
  storage::IoResult Remove(const std::filesystem::path&) override {
    return basics::IoResult::kReadOnly;
  }
  storage::IoResult SyncFolder(const std::filesystem::path&) override {
    return basics::IoResult::kReadOnly;
  }
  // The one way to open a file that succeeds here; through it the month can be loaded and shown
  // after the opening for writing was refused.
  storage::IoResult OpenReadOnly(const std::filesystem::path& path, std::size_t record_size,
                                 std::unique_ptr<storage::RecordFile>& file) override {
    return inner_.OpenReadOnly(path, record_size, file);
  }
  storage::IoResult IdentityOf(const std::filesystem::path& path,
                               storage::FileIdentity& identity) override {
    return inner_.IdentityOf(path, identity);
  }

 private:
  storage::FileSystem& inner_;
};

TEST_F(LineJournalTest, AReadOnlyYearFileShowsItsEntries) {
  PutLine(31, 1, 1990, 1, "Alt", "5");
  ReadOnlyFileSystem read_only(*files_);
  UseFileSystem(read_only);
  StartConsole({1990, 1, 31, 3});
  // The save at exit cannot write: said, though no line had changed.
  EXPECT_EQ(RunDiary(), 1);
  EXPECT_EQ(TextAt(25, 56, console::kLightGreen, 3), "Alt");
  EXPECT_EQ(Flashes(), 1);
  // With no changed line there is nothing in a journal to point to, so the report ends differently
  // from that of a failed save with lines at stake.
  EXPECT_EQ(reports_,
            std::vector<std::string>{"diarix: January 1990 was not written to " +
                                     YearFile(1990).string() + "; no line of it had changed"});
}

TEST_F(LineJournalTest, AQuitWhileEditingTakesTheLineAsEnterWould) {
  struct Case {
    const char* name;
    bool amount;
    std::string typed;
    std::string text_after;
    std::string amount_after;
  };
  // The amounts show both outcomes of the check that Enter makes: "12,5" is accepted and stored as
  // "12.5", while "1,2,5" is refused and leaves "7". An amount left empty is valid and clears the
  // old one. A blank at the end of a text is dropped.
  const std::vector<Case> cases = {
      {"text", false, "Hallo", "Hallo", "7"},
      {"text with a trailing blank", false, "Hallo ", "Hallo", "7"},
      {"accepted amount", true, "12,5", "Alt", "12.5"},
      {"refused amount keeps the old one", true, "1,2,5", "Alt", "7"},
      {"empty amount", true, "", "Alt", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    MakeYearFile(1990);
    PutLine(31, 1, 1990, 1, "Alt", "7");
    auto& c = StartConsole({1990, 1, 31, 3});
    if (test.amount) c.QueueExtended(kRight);
    c.QueueKey(kEnter);
    if (!test.amount) {
      // The text field opens with the old text in it, so its three letters are deleted first. The
      // amount needs no such step: it opens empty, which is why typing nothing ends in an empty
      // amount.
      for (int i = 0; i < 3; ++i) c.QueueExtended(kDelete);  // "Alt" goes
    }
    c.QueueKeys(test.typed);
    // The keys end here: the quit request comes while the field is being edited.

    EXPECT_EQ(RunDiary(), 0);

    const auto record = RecordOf(FileBytes(1990), storage::RecordNumber(31, 1, 1990, 1));
    storage::LineRecord stored{};
    // The record is split by the storage code's own function, so text and amount are compared as
    // the diary would read them, without their padding.
    std::copy(record.begin(), record.end(), stored.begin());
    const auto contents = storage::SplitRecord(stored);
    EXPECT_EQ(contents.text.str(), test.text_after);
    EXPECT_EQ(contents.amount.str(), test.amount_after);
    // The system date must still be the 31st when the diary quits out of an open field, as after a
    // normal exit.
    EXPECT_EQ(con().GetSystemDate().day, 31);
  }
}

}  // namespace
}  // namespace diary::testing
