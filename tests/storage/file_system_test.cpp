// SPDX-License-Identifier: MIT
#include "storage/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/faulty_file_system.h"
#include "tests/support/file_contents.h"
#include "tests/support/temporary_folder.h"

namespace storage {
namespace {

namespace fs = std::filesystem;
using Operation = FaultyFileSystem::Operation;

// Runs the POSIX file system against real files in a temporary folder and checks what its record
// files return and what lands on the disk. Tests lay down their files with WriteRecords, whose
// fill bytes tell one record from another, then reopen them through a RecordFile or look at the
// raw bytes by other means. The last two tests wrap the same file system in a FaultyFileSystem,
// set its failures first and then make the calls, so the order and number of calls decide which
// ones fail.
constexpr std::size_t kSize = 70;
using Record = std::array<std::uint8_t, kSize>;

Record Filled(std::uint8_t value) {
  Record record{};
  record.fill(value);
  return record;
}

using test_support::ReadBytes;

// Each test gets a fresh fixture, hence its own folder and file system, so names such as "1990"
// can be reused between tests.
class FileSystemTest : public ::testing::Test {
 protected:
  // Creates `path` holding `count` records, record i filled with the byte i + 1.
  void WriteRecords(const fs::path& path, int count) {
    std::unique_ptr<RecordFile> file;
    // ASSERT_ macros return from the function they stand in, which must therefore be void; a
    // failure here ends this helper and is recorded against the test that called it.
    ASSERT_EQ(files_->Create(path, kSize, file), basics::IoResult::kOk);
    for (int i = 0; i < count; ++i) {
      // The cast keeps one byte: records 0 to 254 get 1 to 255, and record 255 would wrap to 0.
      ASSERT_EQ(file->Write(Filled(static_cast<std::uint8_t>(i + 1))), basics::IoResult::kOk);
    }
    ASSERT_EQ(file->Close(), basics::IoResult::kOk);
  }

  // Must stay above folder_: members are initialised in the order of declaration, and folder_ is
  // taken from temp_.path().
  const test_support::TemporaryFolder temp_{"file_system"};
  const fs::path folder_ = temp_.path();
  std::unique_ptr<FileSystem> files_ = MakePosixFileSystem();
};

TEST_F(FileSystemTest, RecordsRoundTripByRecordNumber) {
  const fs::path path = folder_ / "1990";
  WriteRecords(path, 3);
  // The file is nothing but its records: 3 * 70 = 210 bytes, with no header or padding.
  EXPECT_EQ(fs::file_size(path), 3 * kSize);

  std::unique_ptr<RecordFile> file;
  ASSERT_EQ(files_->OpenExisting(path, kSize, file), basics::IoResult::kOk);
  Record record{};
  // Record numbers start at 0, so 2 is the third record, which WriteRecords filled with 3.
  ASSERT_EQ(file->Seek(2), basics::IoResult::kOk);
  ASSERT_EQ(file->Read(record), basics::IoResult::kOk);
  EXPECT_EQ(record, Filled(3));

  // Overwriting record 1 in place leaves its neighbours and the size as they were.
  ASSERT_EQ(file->Seek(1), basics::IoResult::kOk);
  ASSERT_EQ(file->Write(Filled(0xEE)), basics::IoResult::kOk);
  ASSERT_EQ(file->Read(record), basics::IoResult::kOk);  // the position moved on to record 2
  EXPECT_EQ(record, Filled(3));
  ASSERT_EQ(file->Sync(), basics::IoResult::kOk);
  ASSERT_EQ(file->Close(), basics::IoResult::kOk);

  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 3 * kSize);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[kSize], 0xEE);
  // Byte 2 * 70 + 69 = 209 is the last of the file.
  EXPECT_EQ(bytes[2 * kSize + kSize - 1], 3);
}

TEST_F(FileSystemTest, CreateMakesAPrivateFileAndReplacesAnOldOne) {
  const fs::path path = folder_ / "1990";
  WriteRecords(path, 5);
  // The second Create must drop the old contents: 70 bytes remain of the earlier 350.
  WriteRecords(path, 1);
  EXPECT_EQ(fs::file_size(path), kSize);

  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries; 0600 is read and write for the
  // owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileSystemTest, ReadingPastTheEndOrAShortRecordFails) {
  const fs::path path = folder_ / "short";
  WriteRecords(path, 1);
  {
    // Append mode keeps the whole record, giving 70 + 13 = 83 bytes. The block ends the stream's
    // life, which flushes it before the file is opened again.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << "half a record";
  }
  std::unique_ptr<RecordFile> file;
  ASSERT_EQ(files_->OpenExisting(path, kSize, file), basics::IoResult::kOk);
  Record record{};
  EXPECT_EQ(file->Read(record), basics::IoResult::kOk);
  EXPECT_EQ(file->Read(record), basics::IoResult::kReadFailed);  // 13 bytes where 70 are needed
  // Seeking beyond the end succeeds, here to byte 7 * 70 = 490 of 83; only the read that follows
  // fails.
  ASSERT_EQ(file->Seek(7), basics::IoResult::kOk);
  EXPECT_EQ(file->Read(record), basics::IoResult::kReadFailed);
}

TEST_F(FileSystemTest, FailuresGiveTheirDosNumbers) {
  WriteRecords(folder_ / "plain", 1);
  std::unique_ptr<RecordFile> file;

  EXPECT_EQ(files_->OpenExisting(folder_ / "missing", kSize, file),
            basics::IoResult::kPathNotFound);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(files_->Create(folder_ / "no_such_drive" / "1990", kSize, file),
            basics::IoResult::kPathNotFound);
  // A file where a folder should be (ENOTDIR) is a missing path as well.
  EXPECT_EQ(files_->Create(folder_ / "plain" / "1990", kSize, file),
            basics::IoResult::kPathNotFound);
  EXPECT_EQ(files_->OpenExisting(folder_, kSize, file),
            basics::IoResult::kAccessDenied);  // a folder
  EXPECT_EQ(files_->Rename(folder_ / "missing", folder_ / "other"),
            basics::IoResult::kPathNotFound);

  // A device, such as /dev/full, is no file of records: refused before a byte moves.
  EXPECT_EQ(files_->OpenExisting("/dev/full", kSize, file), basics::IoResult::kAccessDenied);
  // Reads from /dev/zero would succeed without end, so the refusal has to come from the open.
  EXPECT_EQ(files_->OpenReadOnly("/dev/zero", kSize, file), basics::IoResult::kAccessDenied);

  // A closed file refuses everything.
  ASSERT_EQ(files_->OpenExisting(folder_ / "plain", kSize, file), basics::IoResult::kOk);
  // Close leaves the object alive in `file`, so the calls below reach a closed file and not a null
  // pointer.
  ASSERT_EQ(file->Close(), basics::IoResult::kOk);
  Record record{};
  EXPECT_EQ(file->Read(record), basics::IoResult::kFileNotOpen);
  EXPECT_EQ(file->Write(record), basics::IoResult::kFileNotOpen);
  EXPECT_EQ(file->Close(), basics::IoResult::kFileNotOpen);
}

TEST_F(FileSystemTest, RenameReplacesTheTarget) {
  WriteRecords(folder_ / "new", 2);
  WriteRecords(folder_ / "old", 1);
  ASSERT_EQ(files_->Rename(folder_ / "new", folder_ / "old"), basics::IoResult::kOk);
  EXPECT_FALSE(files_->Exists(folder_ / "new"));
  EXPECT_TRUE(files_->Exists(folder_ / "old"));
  // 140 bytes is the size of "new"; the old target had 70.
  EXPECT_EQ(fs::file_size(folder_ / "old"), 2 * kSize);
}

TEST_F(FileSystemTest, FaultyFileSystemFailsExactlyTheChosenCalls) {
  FaultyFileSystem faulty(*files_);
  // Calls are numbered from 1 and failed ones count too: write 2 fails alone, write 3 passes, and
  // from write 4 on each one fails.
  faulty.FailNth(Operation::kWrite, 2, basics::IoResult::kDeviceError);
  faulty.FailFrom(Operation::kWrite, 4, basics::IoResult::kWriteFailed);
  const fs::path path = folder_ / "1990";

  std::unique_ptr<RecordFile> file;
  ASSERT_EQ(faulty.Create(path, kSize, file), basics::IoResult::kOk);
  EXPECT_EQ(file->Write(Filled(1)), basics::IoResult::kOk);
  EXPECT_EQ(file->Write(Filled(2)), basics::IoResult::kDeviceError);
  EXPECT_EQ(file->Write(Filled(3)), basics::IoResult::kOk);
  EXPECT_EQ(file->Write(Filled(4)), basics::IoResult::kWriteFailed);
  EXPECT_EQ(file->Write(Filled(5)), basics::IoResult::kWriteFailed);
  // The rules set for kWrite leave other operations alone.
  EXPECT_EQ(file->Close(), basics::IoResult::kOk);
  EXPECT_EQ(faulty.Calls(Operation::kWrite), 5);
  EXPECT_EQ(faulty.Calls(Operation::kClose), 1);

  // A failed call does not reach the real file.
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  // Only writes 1 and 3 got through. The failed write 2 did not move the position, so the record
  // filled with 3 follows directly at byte 70.
  ASSERT_EQ(bytes.size(), 2 * kSize);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[kSize], 3);
}

TEST_F(FileSystemTest, FaultyFileSystemCountsEachKindOverAllFiles) {
  // Written through files_, not the wrapper, so these calls do not enter the counts below.
  WriteRecords(folder_ / "a", 2);
  FaultyFileSystem faulty(*files_);
  // OpenExisting and Create share the kOpen count: opening "a" is call 1, and the first Create of
  // "b" is call 2.
  faulty.FailNth(Operation::kOpen, 2, basics::IoResult::kPathNotFound);
  faulty.FailNth(Operation::kRead, 2, basics::IoResult::kReadFailed);
  faulty.FailNth(Operation::kSeek, 1, basics::IoResult::kDeviceError);
  faulty.FailNth(Operation::kSync, 1, basics::IoResult::kWriteFailed);
  faulty.FailNth(Operation::kClose, 1, basics::IoResult::kReadOnly);
  faulty.FailNth(Operation::kRename, 1, basics::IoResult::kAccessDenied);

  std::unique_ptr<RecordFile> first;
  std::unique_ptr<RecordFile> second;
  ASSERT_EQ(faulty.OpenExisting(folder_ / "a", kSize, first), basics::IoResult::kOk);
  EXPECT_EQ(faulty.Create(folder_ / "b", kSize, second), basics::IoResult::kPathNotFound);
  EXPECT_EQ(second, nullptr);
  EXPECT_FALSE(faulty.Exists(folder_ / "b"));  // the failed create made nothing
  ASSERT_EQ(faulty.Create(folder_ / "b", kSize, second), basics::IoResult::kOk);

  Record record{};
  EXPECT_EQ(first->Seek(1), basics::IoResult::kDeviceError);
  EXPECT_EQ(first->Read(record), basics::IoResult::kOk);
  EXPECT_EQ(record, Filled(1));  // the failed seek did not move
  EXPECT_EQ(second->Read(record),
            basics::IoResult::kReadFailed);  // the second read, in another file
  EXPECT_EQ(first->Sync(), basics::IoResult::kWriteFailed);
  EXPECT_EQ(first->Close(), basics::IoResult::kReadOnly);
  // The failed close still released the real file.
  EXPECT_EQ(first->Close(), basics::IoResult::kFileNotOpen);

  EXPECT_EQ(faulty.Rename(folder_ / "a", folder_ / "c"), basics::IoResult::kAccessDenied);
  EXPECT_TRUE(faulty.Exists(folder_ / "a"));
  // FailNth spent its failure on call 1, so the same rename now goes through.
  EXPECT_EQ(faulty.Rename(folder_ / "a", folder_ / "c"), basics::IoResult::kOk);
  // One OpenExisting and two Creates, the refused one included.
  EXPECT_EQ(faulty.Calls(Operation::kOpen), 3);
  EXPECT_EQ(faulty.Calls(Operation::kRename), 2);
}

}  // namespace
}  // namespace storage
