// SPDX-License-Identifier: MIT
// The notice after the title: lines the journal wrote back or the rescue file took at start-up
// are told in a box once, before the first key, naming the counts, the rescue file and the log;
// a clean start shows none, and the day screen after the box is the one a start without it
// shows. The box speaks the user's language: English in the C locale, German in a German one.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "diary_fixture.h"
#include "storage/journal_format.h"
#include "tests/support/message_language.h"

namespace diary::testing {
namespace {

using Kind = console::ConsoleEvent::Kind;

class StartNoticeTest : public DiaryTest {
 protected:
  void SetUp() override {
    DiaryTest::SetUp();
    MakeYearFile(1990);
  }
  std::filesystem::path LogPath() const { return root_ / "state" / "diarix" / "diarix.log"; }
  // Line 1 of 31 January 1990 taken as `new_text` while the year file held `old_text`, in the
  // journal a run left behind.
  void LeaveInJournal(std::string_view old_text, std::string_view new_text) {
    std::filesystem::create_directories(StateFolder());
    test_support::WriteBytes(
        JournalPath(),
        storage::EncodeJournalEntry(
            {"drive_c/diarix/1990",
             static_cast<std::uint32_t>(storage::RecordNumber(31, 1, 1990, 1)),
             storage::FormRecord(old_text, "5"), storage::FormRecord(new_text, "5")}));
  }
  void FillLinesTwoToFourteen() {
    for (int line = 2; line <= storage::kLinesPerDay; ++line)
      PutLine(31, 1, 1990, line, "voll" + std::to_string(line), "");
  }
  // No state left by earlier runs and a new 1990 whose 31 January holds `line_one` on line 1,
  // and on every other line too when `full_day`.
  void StartAfresh(std::string_view line_one, bool full_day) {
    std::filesystem::remove_all(StateFolder());
    MakeYearFile(1990);
    PutLine(31, 1, 1990, 1, line_one, "5");
    if (full_day) FillLinesTwoToFourteen();
  }
  // Starts on 31 January 1990 with the log named, reads one key that does nothing, quits.
  void RunOneKey() {
    StartConsole({1990, 1, 31, 3});
    diary().SetLogPath(LogPath());
    con().QueueKey('r');
    EXPECT_EQ(RunDiary(), 0);
  }
  // Where the notice came among the console's events: the index of the title's pause, of the
  // notice and of the first key read (-1: none).
  struct Order {
    int title = -1;
    int notice = -1;
    int first_key = -1;
  };
  Order EventOrder() {
    Order order;
    const auto& events = con().Events();
    for (int i = 0; i < static_cast<int>(events.size()); ++i) {
      const auto& event = events[static_cast<std::size_t>(i)];
      if (order.title < 0 && event.kind == Kind::kPause && event.value == 1500) order.title = i;
      if (order.notice < 0 && event.kind == Kind::kNotice) order.notice = i;
      if (order.first_key < 0 && event.kind == Kind::kReadKey) order.first_key = i;
    }
    return order;
  }
};

TEST_F(StartNoticeTest, LinesWrittenBackOrRescuedAreToldOnceAfterTheTitle) {
  const std::string rescue = RescuePath().string();
  const std::string log = LogPath().string();
  struct Case {
    const char* name;
    const char* file_holds;
    bool full_day;
    bool german;
    const char* title;
    std::vector<std::string> paragraphs;
  };
  const std::vector<Case> cases = {
      {"written back",
       "Alt",
       false,
       false,
       "Diarix: lines written back",
       {"1 line of an earlier run was written back from the journal into the year files.",
        "The details are in the log\n" + log}},
      {"written back, the file's line rescued",
       "Fremd",
       true,
       false,
       "Diarix: lines rescued",
       {"1 line of an earlier run was written back from the journal into the year files.",
        "1 line did not fit into the year file and is now in the rescue file\n" + rescue,
        "The details are in the log\n" + log}},
      {"written back, in German",
       "Alt",
       false,
       true,
       "Diarix: Zeilen nachgetragen",
       {"1 Zeile eines früheren Laufs wurde aus dem Journal in die Jahresdateien "
        "zurückgeschrieben.",
        "Einzelheiten stehen im Protokoll\n" + log}},
      // The file's own line found no room on the full day: written back and rescued, one box.
      {"written back, the file's line rescued, in German",
       "Fremd",
       true,
       true,
       "Diarix: Zeilen gerettet",
       {"1 Zeile eines früheren Laufs wurde aus dem Journal in die Jahresdateien "
        "zurückgeschrieben.",
        "1 Zeile passte nicht in die Jahresdatei und steht jetzt in der Rettungsdatei\n" + rescue,
        "Einzelheiten stehen im Protokoll\n" + log}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::optional<test_support::GermanMessages> german;
    if (test.german) {
      german.emplace();
      if (!german->Available()) GTEST_SKIP() << "no de_DE.UTF-8 locale or catalogue for the tests";
    }
    StartAfresh(test.file_holds, test.full_day);
    LeaveInJournal("Alt", "Neu");

    RunOneKey();

    ASSERT_EQ(con().Notices().size(), 1u);
    const auto& notice = con().Notices()[0];
    EXPECT_EQ(notice.title, test.title);
    std::string text;
    for (const auto& paragraph : test.paragraphs) text += (text.empty() ? "" : "\n\n") + paragraph;
    EXPECT_EQ(notice.text, text);
    EXPECT_EQ(notice.keys_read, 0u);
    const Order order = EventOrder();
    EXPECT_LT(order.title, order.notice);
    EXPECT_LT(order.notice, order.first_key);
  }
}

TEST_F(StartNoticeTest, ACleanStartOrAJournalWithNothingToWriteShowsNone) {
  RunOneKey();
  EXPECT_TRUE(con().Notices().empty());
  // The journal's line is in the file already: nothing written back, nothing rescued.
  PutLine(31, 1, 1990, 1, "Neu", "5");
  LeaveInJournal("Alt", "Neu");
  RunOneKey();
  EXPECT_TRUE(con().Notices().empty());
}

TEST_F(StartNoticeTest, TheSyncsRescuedLinesAndManyLinesAreCountedInOneBox) {
  const test_support::GermanMessages german;
  if (!german.Available()) GTEST_SKIP() << "no de_DE.UTF-8 locale or catalogue for the tests";
  // Two lines of two entries written back, and the sync put lines into the rescue file.
  PutLine(31, 1, 1990, 1, "Alt", "5");
  PutLine(31, 1, 1990, 2, "Alt", "5");
  std::filesystem::create_directories(StateFolder());
  auto journal = storage::EncodeJournalEntry(
      {"drive_c/diarix/1990", static_cast<std::uint32_t>(storage::RecordNumber(31, 1, 1990, 1)),
       storage::FormRecord("Alt", "5"), storage::FormRecord("Eins", "5")});
  const auto second = storage::EncodeJournalEntry(
      {"drive_c/diarix/1990", static_cast<std::uint32_t>(storage::RecordNumber(31, 1, 1990, 2)),
       storage::FormRecord("Alt", "5"), storage::FormRecord("Zwei", "5")});
  journal.insert(journal.end(), second.begin(), second.end());
  test_support::WriteBytes(JournalPath(), journal);
  StartConsole({1990, 1, 31, 3});
  diary().SetSync([] { return Diary::SyncOutcome::kLinesRescued; });
  con().QueueKey('r');

  EXPECT_EQ(RunDiary(), 0);

  ASSERT_EQ(con().Notices().size(), 1u);
  EXPECT_EQ(con().Notices()[0].title, "Diarix: Zeilen gerettet");
  // Without a log named, the box names none.
  EXPECT_EQ(con().Notices()[0].text,
            "2 Zeilen eines früheren Laufs wurden aus dem Journal in die Jahresdateien "
            "zurückgeschrieben.\n\n"
            "Der Abgleich mit den anderen Rechnern hat Zeilen in die Rettungsdatei gelegt:\n" +
                RescuePath().string());
}

TEST_F(StartNoticeTest, EachRescueFileIsNamedWithWhatItTook) {
  const test_support::GermanMessages german;
  if (!german.Available()) GTEST_SKIP() << "no de_DE.UTF-8 locale or catalogue for the tests";
  // A journal whose only entry is damaged: its bytes go to the rescue file, nothing is written.
  auto damaged = storage::EncodeJournalEntry(
      {"drive_c/diarix/1990", static_cast<std::uint32_t>(storage::RecordNumber(31, 1, 1990, 1)),
       storage::FormRecord("Alt", "5"), storage::FormRecord("Kaputt", "5")});
  damaged[20] ^= 0x40;
  std::filesystem::create_directories(StateFolder());
  test_support::WriteBytes(JournalPath(), damaged);
  // And lines an older journal could not place went to its own rescue file before the start.
  const std::filesystem::path older_rescue = root_ / "state" / "rescue.txt";
  StartConsole({1990, 1, 31, 3});
  diary().NoteRescuedBeforeStart(2, older_rescue);
  diary().NoteRescuedBeforeStart(0, RescuePath());  // nothing: not named
  con().QueueKey('r');

  EXPECT_EQ(RunDiary(), 0);

  ASSERT_EQ(con().Notices().size(), 1u);
  EXPECT_EQ(con().Notices()[0].title, "Diarix: Zeilen gerettet");
  EXPECT_EQ(con().Notices()[0].text,
            "2 Zeilen passten nicht in die Jahresdatei und stehen jetzt in der Rettungsdatei\n" +
                older_rescue.string() + "\n\n" + std::to_string(damaged.size()) +
                " beschädigte Bytes des Journals stehen in der Rettungsdatei\n" +
                RescuePath().string());
}

TEST_F(StartNoticeTest, TheDayScreenAfterTheBoxIsTheOneWithoutIt) {
  struct Case {
    const char* name;
    const char* file_holds;
    bool full_day;
  };
  for (const Case& test :
       {Case{"written back", "Alt", false}, Case{"written back and rescued", "Fremd", true}}) {
    SCOPED_TRACE(test.name);
    // With the box: the journal writes "Neu" back.
    StartAfresh(test.file_holds, test.full_day);
    LeaveInJournal("Alt", "Neu");
    RunOneKey();
    ASSERT_EQ(con().Notices().size(), 1u);
    const console::Surface with_box = screen();
    const auto tones_with_box = con().Tones();

    // Without: the year file holds what the journal wrote, and there is no journal.
    StartAfresh("Neu", test.full_day);
    RunOneKey();
    ASSERT_TRUE(con().Notices().empty());

    EXPECT_EQ(with_box.Pixels(), screen().Pixels());
    EXPECT_EQ(tones_with_box, con().Tones());
  }
}

}  // namespace
}  // namespace diary::testing
