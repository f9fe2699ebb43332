// SPDX-License-Identifier: MIT
// The month held against real year files, with chosen calls failing: which records are read and
// written, how many calls that takes, the block on saving after a failed read, where the records
// of a month lie, and what a taken line leaves in the journal.

#include "storage/held_month.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// The month `month` of `year`, kept in the file of its own year.
MonthOfFile MonthOf(int month, int year) {
  MonthOfFile m{static_cast<std::uint16_t>(month),
                static_cast<std::uint16_t>(year),
                static_cast<std::uint16_t>(year),
                {}};
  m.file_name.Assign(std::to_string(year));
  return m;
}

Bytes RecordAt(const Bytes& file, int number) {
  const auto at = static_cast<std::size_t>(number) * kRecordSize;
  if (at + kRecordSize > file.size()) return {};
  return {file.begin() + static_cast<std::ptrdiff_t>(at),
          file.begin() + static_cast<std::ptrdiff_t>(at + kRecordSize)};
}

Bytes LineBytes(std::string_view text, std::string_view amount) {
  const auto record = FormRecord(text, amount);
  return {record.begin(), record.end()};
}

// Journal files whose appends all fail, as on a state folder that became unwritable.
class UnwritableJournalFiles final : public JournalFiles {
 public:
  explicit UnwritableJournalFiles(JournalFiles& inner) : inner_(inner) {}
  std::filesystem::path PathOf(std::string_view name) const override { return inner_.PathOf(name); }
  IoResult Read(std::string_view name, Bytes& bytes) override { return inner_.Read(name, bytes); }
  IoResult Append(std::string_view, std::span<const std::uint8_t>) override {
    return IoResult::kWriteFailed;
  }
  IoResult Replace(std::string_view name, std::span<const std::uint8_t> bytes) override {
    return inner_.Replace(name, bytes);
  }
  IoResult Rename(std::string_view from, std::string_view to) override {
    return inner_.Rename(from, to);
  }

 private:
  JournalFiles& inner_;
};

class HeldMonthTest : public ::testing::Test {
 protected:
  HeldMonthTest()
      : temp_("held_month"),
        folder_(temp_.path() / "drive_c" / "diarix"),
        posix_(MakePosixFileSystem()),
        journal_files_(MakePosixJournalFiles(temp_.path() / "state")) {
    std::filesystem::create_directories(folder_);
    Reset();
  }

  // A fresh empty year file of 1990, a file system that counts its calls anew and a month held
  // over it (with `journal`, or none).
  void Reset(Journal* journal = nullptr) {
    faulty_ = std::make_unique<FaultyFileSystem>(*posix_);
    held_ = std::make_unique<HeldMonth>(*faulty_, folder_, journal);
    MakeYearFile(1990);
  }

  // The empty year file of `year`, as the generator makes it.
  void MakeYearFile(int year) {
    std::ofstream out(YearFile(year), std::ios::binary | std::ios::trunc);
    const auto empty = EmptyRecord();
    for (int i = 0; i < GeneratedRecordCount(year); ++i)
      out.write(reinterpret_cast<const char*>(empty.data()),
                static_cast<std::streamsize>(empty.size()));
  }
  void PutLine(int day, int month, int year, int line, std::string_view text,
               std::string_view amount) {
    std::fstream io(YearFile(year), std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(RecordNumber(day, month, year, line)) *
             static_cast<std::streamoff>(kRecordSize));
    const auto record = FormRecord(text, amount);
    io.write(reinterpret_cast<const char*>(record.data()),
             static_cast<std::streamsize>(record.size()));
  }
  std::filesystem::path YearFile(int year) const { return folder_ / std::to_string(year); }
  Bytes FileBytes(int year) const { return test_support::ReadBytes(YearFile(year)); }
  int Calls(Op op) const { return faulty_->Calls(op); }
  HeldMonth& held() { return *held_; }

  test_support::TemporaryFolder temp_;
  std::filesystem::path folder_;
  std::unique_ptr<FileSystem> posix_;
  std::unique_ptr<JournalFiles> journal_files_;
  std::unique_ptr<FaultyFileSystem> faulty_;
  std::unique_ptr<HeldMonth> held_;
};

TEST_F(HeldMonthTest, FebruaryIsReadAndWrittenInItsRangeOnly) {
  PutLine(1, 2, 1990, 1, "Erster", "1");
  PutLine(28, 2, 1990, 14, "Letzter", "");
  PutLine(31, 1, 1990, 14, "Januar", "2");
  PutLine(1, 3, 1990, 1, "Maerz", "3");
  held().Line(30, 1).text.Assign("aus dem alten Monat");

  EXPECT_EQ(held().Load(MonthOf(2, 1990)), IoResult::kOk);

  EXPECT_EQ(held().Range(), (MonthRange{434, 826}));
  EXPECT_EQ(held().Month().month, 2);
  EXPECT_EQ(held().Month().year, 1990);
  EXPECT_FALSE(held().LoadFailed());
  EXPECT_EQ(Calls(Op::kOpen), 1);
  EXPECT_EQ(Calls(Op::kSeek), 1);
  EXPECT_EQ(Calls(Op::kRead), 392);
  EXPECT_EQ(Calls(Op::kClose), 1);
  EXPECT_EQ(held().Line(1, 1).text, "Erster");
  EXPECT_EQ(held().Line(1, 1).amount, "1");
  EXPECT_EQ(held().Line(28, 14).text, "Letzter");
  for (int day = 29; day <= 31; ++day)
    for (int line = 1; line <= 14; ++line) EXPECT_FALSE(held().Line(day, line).InUse());

  // A text typed on line 14 of the last day is written and read back.
  const auto before = FileBytes(1990);
  held().Line(28, 14).text.Assign("Neu");
  const auto saved = held().Save();

  EXPECT_FALSE(saved.skipped);
  EXPECT_EQ(saved.written, IoResult::kOk);
  EXPECT_EQ(saved.closed, IoResult::kOk);
  // Every record of the month but 1 February's first, which the file holds as the book does.
  EXPECT_EQ(Calls(Op::kWrite), 391);
  EXPECT_EQ(Calls(Op::kSync), 1);
  const auto after = FileBytes(1990);
  ASSERT_EQ(after.size(), before.size());
  for (int r = 0; r < static_cast<int>(after.size() / kRecordSize); ++r) {
    if (r < 434 || r >= 826) {
      ASSERT_EQ(RecordAt(after, r), RecordAt(before, r)) << r;
    }
  }
  EXPECT_EQ(RecordAt(after, RecordNumber(28, 2, 1990, 14)), LineBytes("Neu", ""));
  EXPECT_EQ(RecordAt(after, RecordNumber(2, 2, 1990, 1)), LineBytes("", ""));

  // Forgotten, the month is not written back until it is read again.
  held().Forget();
  EXPECT_FALSE(held().Line(28, 14).InUse());
  EXPECT_TRUE(held().Save().skipped);
  EXPECT_EQ(Calls(Op::kWrite), 391);
  EXPECT_EQ(held().Load(MonthOf(2, 1990)), IoResult::kOk);
  EXPECT_EQ(held().Line(28, 14).text, "Neu");
}

TEST_F(HeldMonthTest, ASaveWritesTheMonthItWasLoadedFromAndOpensTheFileOnce) {
  PutLine(1, 2, 1990, 1, "Februar", "");
  ASSERT_EQ(held().Load(MonthOf(1, 1990)), IoResult::kOk);
  const int opens = Calls(Op::kOpen);
  held().Line(31, 1).text.Assign("Neu");

  const auto saved = held().Save();

  ASSERT_EQ(saved.written, IoResult::kOk);
  EXPECT_EQ(Calls(Op::kOpen), opens + 1);
  EXPECT_EQ(held().Range(), (MonthRange{0, 434}));
  EXPECT_EQ(held().Month().month, 1);
  const auto bytes = FileBytes(1990);
  EXPECT_EQ(RecordAt(bytes, RecordNumber(31, 1, 1990, 1)), LineBytes("Neu", ""));
  EXPECT_EQ(RecordAt(bytes, 433), LineBytes("", ""));
  EXPECT_EQ(RecordAt(bytes, 434), LineBytes("Februar", ""));
  EXPECT_EQ(RecordAt(bytes, 435), Bytes(kRecordSize, 0));
}

TEST_F(HeldMonthTest, AShortFileKeepsWhatWasReadAndBlocksSavingUntilTheNextGoodLoad) {
  PutLine(1, 2, 1990, 1, "Erster", "1");
  PutLine(3, 2, 1990, 1, "Dritter", "2");                         // record 462, beyond the end
  std::filesystem::resize_file(YearFile(1990), (434 + 20) * 70);  // February ends after 20

  EXPECT_NE(held().Load(MonthOf(2, 1990)), IoResult::kOk);

  EXPECT_TRUE(held().LoadFailed());
  EXPECT_EQ(held().Line(1, 1).text, "Erster");
  EXPECT_FALSE(held().Line(3, 1).InUse());

  // Saving is blocked: nothing is opened or written, even over a line typed since.
  held().Line(1, 2).text.Assign("Getippt");
  const auto bytes = FileBytes(1990);
  const int opens = Calls(Op::kOpen);
  EXPECT_TRUE(held().Save().skipped);
  EXPECT_EQ(Calls(Op::kOpen), opens);
  EXPECT_EQ(Calls(Op::kWrite), 0);
  EXPECT_EQ(FileBytes(1990), bytes);

  // January reads whole: saving is possible again.
  EXPECT_EQ(held().Load(MonthOf(1, 1990)), IoResult::kOk);
  EXPECT_FALSE(held().LoadFailed());
  const auto saved = held().Save();
  EXPECT_FALSE(saved.skipped);
  EXPECT_EQ(saved.written, IoResult::kOk);
  EXPECT_EQ(RecordAt(FileBytes(1990), 0), LineBytes("", ""));
}

TEST_F(HeldMonthTest, EachFailingCallAndWhatItLeaves) {
  struct Case {
    const char* name;
    Op op;
    int nth;
    bool load_ok;
    bool load_failed;  // saving blocked afterwards
    bool written_ok;
    bool closed_ok;
    // Records 1..433 of January written back as the separator alone (record 0 holds what the
    // book holds and is not written).
    int empty_records;
  };
  const std::vector<Case> cases = {
      {"open on load", Op::kOpen, 1, false, true, true, true, 0},
      {"seek on load", Op::kSeek, 1, false, true, true, true, 0},
      {"read on load", Op::kRead, 5, false, true, true, true, 0},
      {"close after load", Op::kClose, 1, false, false, true, true, 433},
      {"open on save", Op::kOpen, 2, true, false, false, true, 0},
      {"allocate on save", Op::kAllocate, 1, true, false, false, true, 0},
      {"identity on save", Op::kIdentity, 1, true, false, false, true, 0},
      {"name's identity before writing", Op::kIdentity, 2, true, false, false, true, 0},
      {"write on save", Op::kWrite, 5, true, false, false, true, 4},
      {"sync on save", Op::kSync, 1, true, false, false, true, 433},
      {"close after save", Op::kClose, 2, true, false, true, false, 433},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    faulty_->FailNth(c.op, c.nth, IoResult::kDeviceError);
    PutLine(1, 1, 1990, 1, "Eins", "1");

    const IoResult loaded = held().Load(MonthOf(1, 1990));
    EXPECT_EQ(loaded == IoResult::kOk, c.load_ok);
    if (!c.load_ok) {
      EXPECT_EQ(loaded, IoResult::kDeviceError);
    }
    EXPECT_EQ(held().LoadFailed(), c.load_failed);
    if (!(c.load_failed && c.nth == 1)) {
      EXPECT_EQ(held().Line(1, 1).text, "Eins");  // read before the failure
    }
    const auto saved = held().Save();
    EXPECT_EQ(saved.skipped, c.load_failed);
    EXPECT_EQ(saved.written == IoResult::kOk, c.written_ok);
    EXPECT_EQ(saved.closed == IoResult::kOk, c.closed_ok);
    // A failed save does not lift a block, nor set one.
    EXPECT_EQ(held().LoadFailed(), c.load_failed);

    const auto bytes = FileBytes(1990);
    int empty = 0;
    for (int r = 1; r < 434; ++r) empty += RecordAt(bytes, r) == LineBytes("", "") ? 1 : 0;
    EXPECT_EQ(empty, c.empty_records);
    EXPECT_EQ(RecordAt(bytes, 0), LineBytes("Eins", "1"));
    EXPECT_EQ(RecordAt(bytes, 434), Bytes(kRecordSize, 0));  // February is never touched
  }
}

TEST_F(HeldMonthTest, RecordsOfTheFirstAndLastLinesOfEveryMonth) {
  // Against the year file's own numbering, for a common and a leap year; the year's last line
  // is the file's last but 28, and the two spare days after it count as January.
  for (const int year : {1990, 1992}) {
    for (int month = 1; month <= 12; ++month) {
      SCOPED_TRACE(std::to_string(month) + "." + std::to_string(year));
      ASSERT_EQ(held().Load(MonthOf(month, year)), IoResult::kOk);  // 1992 has no file
      const int last_day = (held().Range().end - held().Range().first) / kLinesPerDay;
      const auto first = held().RecordOf(1, 1);
      const auto last = held().RecordOf(last_day, 14);
      EXPECT_EQ(first, static_cast<std::uint32_t>(RecordNumber(1, month, year, 1)));
      EXPECT_EQ(last, static_cast<std::uint32_t>(RecordNumber(last_day, month, year, 14)));
      EXPECT_EQ(static_cast<int>(last) + 1, held().Range().end);
      EXPECT_EQ(MonthOfRecord(year, first), month);
      EXPECT_EQ(MonthOfRecord(year, last), month);
      EXPECT_EQ(MonthOfRecord(year, last + 1), month == 12 ? 1 : month + 1);
    }
  }
  EXPECT_EQ(MonthOfRecord(1990, 5109), 12);
  EXPECT_EQ(MonthOfRecord(1992, 5123), 12);
  EXPECT_EQ(MonthOfRecord(1992, 839), 2);  // line 14 of 29 February
  EXPECT_EQ(MonthOfRecord(1582, 0), 0);    // a year the calendar cannot count
}

TEST_F(HeldMonthTest, DecemberStopsBeforeTheSpareDays) {
  PutLine(31, 12, 1990, 14, "Silvester", "1");
  ASSERT_EQ(held().Load(MonthOf(12, 1990)), IoResult::kOk);
  EXPECT_EQ(held().Range(), (MonthRange{4676, 5110}));
  EXPECT_EQ(held().Line(31, 14).text, "Silvester");
  EXPECT_EQ(Calls(Op::kRead), 434);
  held().Line(31, 14).amount.Assign("2");

  ASSERT_EQ(held().Save().written, IoResult::kOk);

  EXPECT_EQ(Calls(Op::kWrite), 434);
  const auto bytes = FileBytes(1990);
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(GeneratedRecordCount(1990)) * kRecordSize);
  EXPECT_EQ(RecordAt(bytes, 5109), LineBytes("Silvester", "2"));
  for (int r = 5110; r < GeneratedRecordCount(1990); ++r)
    ASSERT_EQ(RecordAt(bytes, r), Bytes(kRecordSize, 0)) << r;
}

TEST_F(HeldMonthTest, TakeLineSaysWhereTheLineIs) {
  PutLine(31, 1, 1990, 1, "Alt", "5");

  // Without a journal a changed line is in memory only until a save writes it.
  ASSERT_EQ(held().Load(MonthOf(1, 1990)), IoResult::kOk);
  DiaryLine before = held().Line(31, 1);
  EXPECT_EQ(held().TakeLine(31, 1, before), HeldMonth::Taken::kUnchanged);
  EXPECT_FALSE(held().Unjournaled());
  held().Line(31, 1).text.Assign("Neu");
  EXPECT_EQ(held().TakeLine(31, 1, before), HeldMonth::Taken::kNoJournal);
  EXPECT_TRUE(held().Unjournaled());
  ASSERT_EQ(held().Save().written, IoResult::kOk);
  EXPECT_FALSE(held().Unjournaled());

  // With a journal the entry holds what the file held and the line; the save settles it.
  Journal journal(*journal_files_);
  Reset(&journal);
  PutLine(31, 1, 1990, 1, "Alt", "5");
  ASSERT_EQ(held().Load(MonthOf(1, 1990)), IoResult::kOk);
  before = held().Line(31, 1);
  held().Line(31, 1).text.Assign("Neu");
  EXPECT_EQ(held().TakeLine(31, 1, before), HeldMonth::Taken::kJournaled);
  EXPECT_FALSE(held().Unjournaled());
  ASSERT_EQ(journal.Pending().size(), 1u);
  EXPECT_EQ(journal.Pending()[0].year_file, "drive_c/diarix/1990");
  EXPECT_EQ(journal.Pending()[0].record, static_cast<std::uint32_t>(RecordNumber(31, 1, 1990, 1)));
  EXPECT_EQ(journal.Pending()[0].old_bytes, FormRecord("Alt", "5"));
  EXPECT_EQ(journal.Pending()[0].new_bytes, FormRecord("Neu", "5"));
  EXPECT_TRUE(held().HeldMonthInJournal());
  ASSERT_EQ(held().Save().written, IoResult::kOk);
  EXPECT_TRUE(journal.Empty());
  EXPECT_FALSE(held().HeldMonthInJournal());

  // A month that could not be read: its file's record is not known, so the entry claims none.
  std::filesystem::resize_file(YearFile(1990), 100 * 70);
  EXPECT_NE(held().Load(MonthOf(1, 1990)), IoResult::kOk);
  before = held().Line(2, 1);
  held().Line(2, 1).text.Assign("Blind");
  EXPECT_EQ(held().TakeLine(2, 1, before), HeldMonth::Taken::kJournaled);
  ASSERT_EQ(journal.Pending().size(), 1u);
  EXPECT_EQ(journal.Pending()[0].old_bytes, journal.Pending()[0].new_bytes);

  // A journal that cannot take the line: it is kept in memory only.
  UnwritableJournalFiles unwritable(*journal_files_);
  Journal broken(unwritable);
  Reset(&broken);
  ASSERT_EQ(held().Load(MonthOf(1, 1990)), IoResult::kOk);
  before = held().Line(31, 1);
  held().Line(31, 1).amount.Assign("9");
  EXPECT_EQ(held().TakeLine(31, 1, before), HeldMonth::Taken::kJournalFailed);
  EXPECT_TRUE(held().Unjournaled());
}

TEST_F(HeldMonthTest, PendingMonthsGroupByYearFileAndMonthInTheJournalsOrder) {
  Journal journal(*journal_files_);
  Reset(&journal);
  const auto entry = [](std::string file, int record) {
    return JournalEntry{std::move(file), static_cast<std::uint32_t>(record), EmptyRecord(),
                        FormRecord("x", "")};
  };
  const std::string y1990 = "drive_c/diarix/1990";
  const std::string y1992 = "drive_c/diarix/1992";
  for (const auto& e : {
           entry(y1990, RecordNumber(31, 1, 1990, 1)),
           entry(y1992, RecordNumber(29, 2, 1992, 14)),
           entry(y1990, RecordNumber(1, 2, 1990, 1)),
           entry(y1990, RecordNumber(31, 1, 1990, 1)),  // the same line again counts once
           entry(y1990, RecordNumber(31, 1, 1990, 14)),
           entry(y1992, RecordNumber(1, 3, 1992, 1)),
       })
    ASSERT_EQ(journal.Append(e), IoResult::kOk);

  const auto months = held().PendingMonths();

  ASSERT_EQ(months.size(), 4u);
  const auto is = [](const HeldMonth::PendingMonth& m, const std::string& file, int month,
                     int lines) {
    return m.year_file == file && m.month == month && m.lines == lines;
  };
  EXPECT_TRUE(is(months[0], y1990, 1, 2));
  EXPECT_TRUE(is(months[1], y1992, 2, 1));
  EXPECT_TRUE(is(months[2], y1990, 2, 1));
  EXPECT_TRUE(is(months[3], y1992, 3, 1));
  // The month held is among them only while it is loaded from the same file.
  ASSERT_EQ(held().Load(MonthOf(2, 1990)), IoResult::kOk);
  EXPECT_TRUE(held().HeldMonthInJournal());
  ASSERT_EQ(held().Load(MonthOf(3, 1990)), IoResult::kOk);
  EXPECT_FALSE(held().HeldMonthInJournal());
}

}  // namespace
}  // namespace storage
