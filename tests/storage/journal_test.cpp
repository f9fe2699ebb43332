// SPDX-License-Identifier: MIT
// The journal's framing: entries come back as written; torn, corrupted or foreign bytes are
// reported as damage, with their place, and never taken for an entry.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "storage/journal_format.h"

namespace storage {
namespace {

JournalEntry Entry(std::string path, std::uint32_t record, std::string_view old_text,
                   std::string_view new_text) {
  return {std::move(path), record, FormRecord(old_text, ""), FormRecord(new_text, "1")};
}

std::vector<std::uint8_t> Join(const std::vector<std::vector<std::uint8_t>>& parts) {
  std::vector<std::uint8_t> bytes;
  for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

TEST(JournalFormat, EntriesComeBackAsWritten) {
  const auto a = Entry("drive_c/diarix/1990", 420, "Alt", "Neu");
  const auto b = Entry("drive_c/diarix/2026", 5109, "", "Silvester");
  const auto decoded = DecodeJournal(Join({EncodeJournalEntry(a), EncodeJournalEntry(b)}));
  EXPECT_EQ(decoded.entries, (std::vector<JournalEntry>{a, b}));
  EXPECT_TRUE(decoded.damaged.empty());
  // The checksum is the standard CRC-32 (the check value of "123456789").
  const std::string check = "123456789";
  EXPECT_EQ(Crc32({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}),
            0xCBF43926U);
}

TEST(JournalFormat, DamageIsSkippedAndReportedWhereItLies) {
  const auto a = Entry("drive_c/diarix/1990", 1, "", "eins");
  const auto b = Entry("drive_c/diarix/1990", 2, "", "zwei");
  const auto c = Entry("drive_c/diarix/1990", 3, "", "drei");
  const auto frame_a = EncodeJournalEntry(a);
  auto frame_b = EncodeJournalEntry(b);
  frame_b[frame_b.size() - 5] ^= 0x01;  // one bit of the new record: the checksum fails
  const auto frame_c = EncodeJournalEntry(c);
  const std::vector<std::uint8_t> garbage = {'D', 'X', 'J', '1', 0xff, 0xff, 0xff, 0x7f, 1, 2};
  const std::vector<std::uint8_t> torn(frame_c.begin(), frame_c.begin() + 40);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<JournalEntry> entries;
    std::vector<std::size_t> damaged_offsets;
  };
  const std::vector<Case> cases = {
      {"torn last entry", Join({frame_a, torn}), {a}, {frame_a.size()}},
      {"corrupted entry between good ones",
       Join({frame_a, frame_b, frame_c}),
       {a, c},
       {frame_a.size()}},
      {"foreign bytes first", Join({garbage, frame_a}), {a}, {0}},
      {"nothing but foreign bytes", garbage, {}, {0}},
      {"empty", {}, {}, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto decoded = DecodeJournal(test.bytes);
    EXPECT_EQ(decoded.entries, test.entries);
    std::vector<std::size_t> offsets;
    std::size_t damaged_bytes = 0;
    for (const auto& part : decoded.damaged) {
      offsets.push_back(part.offset);
      damaged_bytes += part.bytes.size();
    }
    EXPECT_EQ(offsets, test.damaged_offsets);
    // Every byte is either in an entry or in a damaged part.
    std::size_t entry_bytes = 0;
    for (const auto& entry : decoded.entries) entry_bytes += EncodeJournalEntry(entry).size();
    EXPECT_EQ(entry_bytes + damaged_bytes, test.bytes.size());
  }
}

TEST(JournalFormat, APathThatLeavesTheDrivesFolderIsNoEntry) {
  for (const char* path :
       {"/etc/passwd", "../1990", "drive_c/../../x", "drive_c//1990", "", "a/",
        "drive_c/diarix/1990.BAK", "notes.txt", "drive_c/diarix/notes", "drive_c/1990",
        "drive_C/diarix/1990", "drive_c/diarix/19900", "drive_c/other/1990"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(IsSafeYearFilePath(path));
    const auto decoded = DecodeJournal(EncodeJournalEntry(Entry(path, 1, "", "x")));
    EXPECT_TRUE(decoded.entries.empty());
    EXPECT_EQ(decoded.damaged.size(), 1u);
  }
  EXPECT_TRUE(IsSafeYearFilePath("drive_c/diarix/1990"));
  EXPECT_TRUE(IsSafeYearFilePath("drive_a/diarix/2100"));
}

TEST(JournalFormat, AnEntryNamesItsDrivesFolderAndOldEntriesStillRead) {
  const auto a = Entry("drive_c/diarix/1990", 420, "Alt", "Neu");
  const DrivesIdentity drives{"/home/u/.local/share/diarix", 0x803, 1234567};
  const auto decoded = DecodeJournal(Join({EncodeJournalEntry(a, drives), EncodeJournalEntry(a)}));
  EXPECT_EQ(decoded.entries, (std::vector<JournalEntry>{a, a}));
  EXPECT_EQ(decoded.drives, (std::vector<DrivesIdentity>{drives, DrivesIdentity{}}));
  EXPECT_TRUE(decoded.damaged.empty());

  // The same folder: by path and inode (a disk mounted again gets another device number), or by
  // device and inode (another path to it). A path made anew is another folder.
  DrivesIdentity remounted = drives;
  remounted.device = 0x811;
  DrivesIdentity other_path = drives;
  other_path.path = "/mnt/diarix";
  DrivesIdentity made_anew = drives;
  made_anew.inode = 99;
  EXPECT_TRUE(SameDrivesFolder(drives, remounted));
  EXPECT_TRUE(SameDrivesFolder(drives, other_path));
  EXPECT_FALSE(SameDrivesFolder(drives, made_anew));
  EXPECT_FALSE(SameDrivesFolder(DrivesIdentity{}, drives));
}

}  // namespace
}  // namespace storage
