// SPDX-License-Identifier: MIT
// What the year files and the journal promise to have on the disk when a call returns, checked
// on the in-memory file layer that drops, at a power cut, whatever no fsync made durable.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/file_system.h"
#include "storage/journal_files.h"
#include "tests/support/power_cut_files.h"

namespace storage {
namespace {

using test_support::PowerCutFiles;
using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(JournalFilesDurability, EveryAppendAndReplaceIsOnTheDiskWhenItReturns) {
  PowerCutFiles disk;
  const auto files = MakePosixJournalFiles("/state/diarix", disk);
  const auto after_cut = [&](const char* name) {
    return disk.AfterPowerCut().Contents(std::string("/state/diarix/") + name);
  };
  // The first append makes the folders and the file; each append is durable at once.
  ASSERT_EQ(files->Append("journal", BytesOf("one ")), IoResult::kOk);
  EXPECT_EQ(after_cut("journal"), BytesOf("one "));
  ASSERT_EQ(files->Append("journal", BytesOf("two")), IoResult::kOk);
  EXPECT_EQ(after_cut("journal"), BytesOf("one two"));

  ASSERT_EQ(files->Replace("journal", BytesOf("whole")), IoResult::kOk);
  EXPECT_EQ(after_cut("journal"), BytesOf("whole"));
  EXPECT_EQ(disk.NamesIn("/state/diarix"), std::vector<std::string>{"journal"});
  ASSERT_EQ(files->Replace("journal", {}), IoResult::kOk);
  EXPECT_EQ(after_cut("journal"), std::nullopt);

  Bytes back;
  EXPECT_EQ(files->Read("journal", back), IoResult::kFileNotFound);
}

TEST(RecordFileDurability, RecordsAreDurableAfterSyncAndNewNamesAfterTheFolderSync) {
  PowerCutFiles disk;
  disk.AddFolder("/drives");
  disk.AddFile("/drives/1990", Bytes(4, 'o'));
  const auto files = MakePosixFileSystem(disk);
  std::unique_ptr<RecordFile> file;
  ASSERT_EQ(files->OpenExisting("/drives/1990", 2, file), IoResult::kOk);
  const Bytes synced = BytesOf("s1"), unsynced = BytesOf("u2");
  ASSERT_EQ(file->Write(synced), IoResult::kOk);
  ASSERT_EQ(file->Sync(), IoResult::kOk);
  ASSERT_EQ(file->Write(unsynced), IoResult::kOk);  // the next record
  ASSERT_EQ(file->Close(), IoResult::kOk);
  EXPECT_EQ(disk.Contents("/drives/1990"), BytesOf("s1u2"));
  EXPECT_EQ(disk.AfterPowerCut().Contents("/drives/1990"), BytesOf("s1oo"));

  ASSERT_EQ(files->CreateNew("/drives/1991.TMP", 2, file), IoResult::kOk);
  ASSERT_EQ(file->Write(synced), IoResult::kOk);
  ASSERT_EQ(file->Sync(), IoResult::kOk);
  ASSERT_EQ(file->Close(), IoResult::kOk);
  ASSERT_EQ(files->Rename("/drives/1991.TMP", "/drives/1991"), IoResult::kOk);
  EXPECT_EQ(disk.AfterPowerCut().NamesIn("/drives"), std::vector<std::string>{"1990"});
  ASSERT_EQ(files->SyncFolder("/drives"), IoResult::kOk);
  EXPECT_EQ(disk.AfterPowerCut().Contents("/drives/1991"), synced);
  EXPECT_TRUE(files->Exists("/drives/1991"));
  EXPECT_FALSE(files->Exists("/drives/1991.TMP"));
}

}  // namespace
}  // namespace storage
