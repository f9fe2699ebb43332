// SPDX-License-Identifier: MIT
// Damaged YearFiles through the whole diary: too short, cut inside a record, longer than a
// year, length bytes above 69, the byte 127 in odd places, random bytes. The diary shows what it
// can read, does not crash, and writes nothing outside the records of the month it loaded; what
// it writes there is well formed and agrees with its MonthBook.

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "reliability_fixture.h"

namespace diary::testing {
namespace {

constexpr int kJanuaryRecords = 434;
const int kGoodLine = storage::RecordNumber(2, 1, 1990, 1);  // "Gut" on 2 January, line 1

Bytes Generated() {
  return Bytes(static_cast<std::size_t>(storage::GeneratedRecordCount(1990)) * storage::kRecordSize,
               0);
}

void PutRecord(Bytes& file, int number, const Bytes& record) {
  std::copy(record.begin(), record.end(),
            file.begin() + static_cast<std::ptrdiff_t>(number) *
                               static_cast<std::ptrdiff_t>(storage::kRecordSize));
}

// A record: the length byte, then `chars`, zero after them up to 70 bytes (or cut at 70).
Bytes RawRecord(std::uint8_t length, std::string_view chars) {
  Bytes record(storage::kRecordSize, 0);
  record[0] = length;
  for (std::size_t i = 0; i < chars.size() && i + 1 < record.size(); ++i)
    record[i + 1] = static_cast<std::uint8_t>(chars[i]);
  return record;
}

Bytes WithGoodLine(Bytes file) {
  const auto good = storage::FormRecord("Gut", "1");
  PutRecord(file, kGoodLine, Bytes(good.begin(), good.end()));
  return file;
}

struct Case {
  const char* name;
  std::function<Bytes()> make;
  bool load_fails;
  bool good_line_readable;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"empty file", [] { return Bytes{}; }, true, false},
      {"ends inside January",
       [] {
         Bytes file = WithGoodLine(Generated());
         file.resize(100 * storage::kRecordSize);
         return file;
       },
       true, true},
      {"ends inside a record of January",
       [] {
         Bytes file = WithGoodLine(Generated());
         file.resize(100 * storage::kRecordSize + 35);
         return file;
       },
       true, true},
      {"longer than a year",
       [] {
         Bytes file = WithGoodLine(Generated());
         file.insert(file.end(), 10000, 0xAB);
         return file;
       },
       false, true},
      {"length bytes above 69",
       [] {
         Bytes file = WithGoodLine(Generated());
         const std::string full(69, 'L');
         PutRecord(file, kGoodLine + 1, RawRecord(70, full));
         PutRecord(file, kGoodLine + 2,
                   RawRecord(200,
                             "Text\x7f"
                             "12345678901234567890"));
         PutRecord(file, kGoodLine + 3,
                   RawRecord(255, std::string(61, 'T') + "\x7f"
                                                         "1234567"));
         PutRecord(file, 433, RawRecord(255, full));  // the last record of January
         return file;
       },
       false, true},
      {"bytes 127 in odd places",
       [] {
         Bytes file = WithGoodLine(Generated());
         PutRecord(file, kGoodLine + 1, RawRecord(5, "\x7f\x7f\x7f\x7f\x7f"));
         PutRecord(file, kGoodLine + 2, RawRecord(3, "ab\x7f"));
         PutRecord(file, kGoodLine + 3,
                   RawRecord(3,
                             "\x7f"
                             "ab"));
         PutRecord(file, kGoodLine + 4,
                   RawRecord(2,
                             "12\x7f"
                             "34"));  // 127 beyond the length
         PutRecord(file, kGoodLine + 5, RawRecord(69, std::string(68, '\x7f') + "9"));
         PutRecord(file, kGoodLine + 6,
                   RawRecord(9,
                             "\x7f"
                             "1e308\x7f"
                             "9"));
         return file;
       },
       false, true},
      {"random bytes in January",
       [] {
         Bytes file = Generated();
         std::mt19937 random(1990);
         for (int i = 0; i < kJanuaryRecords * static_cast<int>(storage::kRecordSize); ++i)
           file[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random());
         return WithGoodLine(file);
       },
       false, true},
      {"random bytes throughout and a ragged end",
       [] {
         std::mt19937 random(7);
         Bytes file(300000 + 13);
         for (auto& byte : file) byte = static_cast<std::uint8_t>(random());
         return file;
       },
       false, false},
  };
  return cases;
}

class DamagedYearFileTest : public ReliabilityTest, public ::testing::WithParamInterface<Case> {};

TEST_P(DamagedYearFileTest, ShowsWhatItCanAndWritesOnlyTheLoadedMonth) {
  const Case& c = GetParam();
  const Bytes before = c.make();
  WriteYearFile(1990, before);

  // Days back and forth inside January, the totals, both prints; the keys run out, the exit
  // sequence saves.
  StartConsoleWithSnapshots(Date(2, 1, 1990));
  for (int i = 0; i < 3; ++i) Extended(kEnd);
  for (int i = 0; i < 3; ++i) Extended(kHome);
  Extended(kF2);
  con().QueueKeys("xy");
  Extended(kF3);
  Extended(kAltF3);
  EXPECT_EQ(RunDiary(), 0);

  EXPECT_EQ(diary().Held().LoadFailed(), c.load_fails);
  EXPECT_EQ(FlashMessages(),
            c.load_fails ? std::vector<std::string>{"DATEI !!!"} : std::vector<std::string>{});
  if (c.good_line_readable) {
    EXPECT_EQ(TextAt(25, 56, console::kLightGreen, 3), "Gut");
  }

  const Bytes after = FileBytes(1990);
  ASSERT_EQ(after.size(), before.size());
  if (c.load_fails) {
    EXPECT_EQ(after, before);
    return;
  }
  const std::size_t month_end = kJanuaryRecords * storage::kRecordSize;
  EXPECT_TRUE(std::equal(after.begin() + static_cast<std::ptrdiff_t>(month_end), after.end(),
                         before.begin() + static_cast<std::ptrdiff_t>(month_end)));
  // What was written: Text, separator, Amount, zeros; read back it is what the book held.
  for (int r = 0; r < kJanuaryRecords; ++r) {
    SCOPED_TRACE("record " + std::to_string(r));
    const Bytes record = RecordOf(after, r);
    ASSERT_GE(record[0], 1);
    ASSERT_LE(record[0], 69);
    const auto separator = std::find(record.begin() + 1, record.begin() + 1 + record[0], 0x7f);
    ASSERT_NE(separator, record.begin() + 1 + record[0]);
    ASSERT_TRUE(std::all_of(record.begin() + 1 + record[0], record.end(),
                            [](std::uint8_t b) { return b == 0; }));
    storage::LineRecord line{};
    std::copy(record.begin(), record.end(), line.begin());
    const auto contents = storage::SplitRecord(line);
    const auto& held = diary().Held().Line(1 + r / 14, 1 + r % 14);
    ASSERT_EQ(contents.amount, held.amount);
    // A 62-character Text beside a 7-character Amount is kept to 61 on disk.
    ASSERT_EQ(contents.text.view(), held.text.view().substr(0, 69 - 1 - held.amount.size()));
  }
}

// gtest's output says which damage a case is and what it expects, not the bytes of a Case.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name << (c.load_fails ? " (the load fails)" : " (the month loads)");
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedYearFileTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           std::string name = param.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace diary::testing

namespace diary::testing {
namespace {

class UnopenableYearFileTest : public ReliabilityTest {};

TEST_F(UnopenableYearFileTest, AFolderOrADanglingLinkInItsPlaceFlashesAndIsLeftAlone) {
  // A named pipe nobody writes to and a device are no year files either: neither may hold the
  // diary in an open or a read, nor take a save.
  enum class Kind { kFolder, kDanglingLink, kPipe, kDevice };
  for (const Kind kind : {Kind::kFolder, Kind::kDanglingLink, Kind::kPipe, Kind::kDevice}) {
    const bool folder = kind == Kind::kFolder;
    SCOPED_TRACE(static_cast<int>(kind));
    std::filesystem::remove_all(YearFile(1990));
    if (folder) {
      std::filesystem::create_directory(YearFile(1990));
    } else if (kind == Kind::kDanglingLink) {
      std::filesystem::create_symlink(root_ / "nowhere", YearFile(1990));
    } else if (kind == Kind::kPipe) {
      ASSERT_EQ(::mkfifo(YearFile(1990).c_str(), 0600), 0);
    } else {
      std::filesystem::create_symlink("/dev/zero", YearFile(1990));  // endless zeros
    }
    StartConsoleWithSnapshots(Date(2, 1, 1990));
    TypeLine("Neu");
    // The line typed cannot reach a file: it stays in the journal and the exit says so.
    EXPECT_EQ(RunDiary(), 1);
    EXPECT_EQ(FlashMessages(), std::vector<std::string>{"DATEI !!!"});
    EXPECT_TRUE(diary().Held().LoadFailed());
    EXPECT_EQ(reports_.size(), 1u);
    std::filesystem::remove(JournalPath());
    EXPECT_EQ(std::filesystem::is_directory(YearFile(1990)), folder);
    EXPECT_FALSE(std::filesystem::exists(root_ / "nowhere"));  // the link's target not created
  }
}

}  // namespace
}  // namespace diary::testing
