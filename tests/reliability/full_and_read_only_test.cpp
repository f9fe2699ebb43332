// SPDX-License-Identifier: MIT
// Saves onto a full file system and into a read-only one, for real: the diary folder is a small
// tmpfs of its own (mounted as root, as in CI, or in a user namespace of the test's own; where
// neither is allowed these tests skip and say why). A save rewrites its records in place, so a
// full disk stops it only where the file has holes. One case needs no mount: a YearFile that is
// /dev/full, a device, which the diary neither reads nor writes.

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "reliability_fixture.h"
#include "storage/file_system.h"

namespace diary::testing {
namespace {

constexpr int kJanuaryRecords = 434;

// Makes this process root of a user namespace of its own with a mount namespace of its own, so
// that it may mount there; false when the kernel does not allow it.
bool EnterOwnMountNamespace() {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  const auto write = [](const char* path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    out.flush();
    return static_cast<bool>(out);
  };
  return write("/proc/self/setgroups", "deny") &&
         write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") &&
         ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

class FullAndReadOnlyTest : public ReliabilityTest {
 protected:
  void TearDown() override {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    ReliabilityTest::TearDown();
  }
  // A tmpfs of `size` on the diary folder; false (with the reason) where mounting is not allowed.
  // Without the right to mount, a user and mount namespace of this test process's own gives it
  // (ctest runs every case in a process of its own). Where neither works the case skips, which
  // ctest shows as a skip; under CI (DIARIX_CI set, run as root) it fails instead.
  bool MountTmpfs(const std::string& size) {
    const std::string options = "size=" + size + ",mode=0755";
    const auto mount = [&] {
      return ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    };
    if (!mount() && !(EnterOwnMountNamespace() && mount())) {
      skip_reason_ = "cannot mount a tmpfs here (" + std::string(std::strerror(errno)) +
                     "): needs root, CAP_SYS_ADMIN or user namespaces";
      if (std::getenv("DIARIX_CI") != nullptr) ADD_FAILURE() << skip_reason_;
      return false;
    }
    mounted_ = true;
    size_ = size;
    return true;
  }
  bool RemountReadOnly() {
    const std::string options = "size=" + size_;
    return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options.c_str()) == 0;
  }
  // Fills the file system up with one more file until a write fails for want of space.
  void FillUp() {
    std::FILE* filler = std::fopen((folder_ / "filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::vector<char> block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    std::fclose(filler);
    // Not one page more: a write into a hole of the YearFile cannot find room.
    std::unique_ptr<storage::RecordFile> probe;
    ASSERT_EQ(files_->Create(folder_ / "probe", storage::kRecordSize, probe),
              basics::IoResult::kOk);
    const auto record = storage::FormRecord("x", "");
    ASSERT_EQ(probe->Write(record), basics::IoResult::kWriteFailed);  // ENOSPC
    probe->Close();
    std::filesystem::remove(folder_ / "probe");
  }
  // Start on 31 January 1990, edit line 1, Esc Esc.
  int RunEditAndQuit() {
    StartConsoleWithSnapshots(Date(31, 1, 1990));
    TypeLine("Neu");
    con().QueueKey(kEsc);
    con().QueueKey(kEsc);
    return RunDiary();
  }
  bool LineOnDisk(const Bytes& file, std::string_view text) {
    const auto expected = storage::FormRecord(text, "5");
    const Bytes record = RecordOf(file, storage::RecordNumber(31, 1, 1990, 1));
    return record == Bytes(expected.begin(), expected.end());
  }

  bool mounted_ = false;
  std::string size_;
  std::string skip_reason_;
};

TEST_F(FullAndReadOnlyTest, AFullDiskDoesNotStopASaveInPlace) {
  if (!MountTmpfs("1m")) GTEST_SKIP() << skip_reason_;
  MakeYearFile(1990);
  PutLine(31, 1, 1990, 1, "Alt", "5");
  FillUp();
  const Bytes before = FileBytes(1990);

  EXPECT_EQ(RunEditAndQuit(), 0);

  EXPECT_EQ(CountErrorFlashes(con().Events()), 0);
  EXPECT_EQ(CountTone(con().Tones(), {440, 100}), 2);  // the load and the save
  const Bytes after = FileBytes(1990);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(LineOnDisk(after, "Neu"));
  for (int r = kJanuaryRecords; r < static_cast<int>(after.size() / storage::kRecordSize); ++r) {
    ASSERT_TRUE(SameRecord(after, before, r)) << r;
  }
}

TEST_F(FullAndReadOnlyTest, AFullDiskUnderASparseYearFileFlashesAndKeepsWhatIsOnDisk) {
  if (!MountTmpfs("1m")) GTEST_SKIP() << skip_reason_;
  // A YearFile of the right size whose pages are holes, but the one holding 31 January.
  { std::ofstream create(YearFile(1990), std::ios::binary); }
  std::filesystem::resize_file(
      YearFile(1990),
      static_cast<std::uintmax_t>(storage::GeneratedRecordCount(1990)) * storage::kRecordSize);
  PutLine(31, 1, 1990, 1, "Alt", "5");
  FillUp();
  const Bytes before = FileBytes(1990);

  EXPECT_EQ(RunEditAndQuit(), 1);

  // The holes read as the generator's empty records; the space for the month cannot be found,
  // so not one record is written (none half).
  EXPECT_EQ(CountTone(con().Tones(), {440, 100}), 1);  // the load only
  EXPECT_EQ(FlashMessages(), std::vector<std::string>{"DATEI !!!"});
  EXPECT_EQ(FileBytes(1990), before);
  EXPECT_TRUE(std::filesystem::exists(JournalPath()));
}

TEST_F(FullAndReadOnlyTest, AReadOnlyFileSystemFlashesAndWritesNothing) {
  if (!MountTmpfs("1m")) GTEST_SKIP() << skip_reason_;
  MakeYearFile(1990);
  PutLine(31, 1, 1990, 1, "Alt", "5");
  const Bytes before = FileBytes(1990);

  // Read-only from the start: the load reads the entries, the save fails at its open, the
  // line waits in the journal (which lies outside the drives folder) and the exit says so.
  ASSERT_TRUE(RemountReadOnly());
  std::unique_ptr<storage::RecordFile> file;
  EXPECT_EQ(files_->OpenExisting(YearFile(1990), storage::kRecordSize, file),
            basics::IoResult::kReadOnly);
  bool old_line_shown = false;
  StartConsoleWithSnapshots(Date(31, 1, 1990));
  con().SetBeforeReadKey([&](std::size_t read) {
    if (read == 0)
      old_line_shown =
          console::BitmapTextAt(con().surface(), 25, 56, console::kLightGreen, 3) == "Alt";
  });
  TypeLine("Neu");
  con().QueueKey(kEsc);
  con().QueueKey(kEsc);
  EXPECT_EQ(RunDiary(), 1);
  EXPECT_TRUE(old_line_shown);
  EXPECT_EQ(CountTone(con().Tones(), {440, 100}), 1);  // the load
  EXPECT_EQ(FlashMessages(), std::vector<std::string>{"DATEI !!!"});
  EXPECT_EQ(FileBytes(1990), before);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("January 1990"), std::string::npos) << reports_[0];
  EXPECT_NE(reports_[0].find(JournalPath().string()), std::string::npos) << reports_[0];
  std::filesystem::remove(JournalPath());

  // Read-only only after the load: the save fails at its open.
  ASSERT_EQ(::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, ("size=" + size_).c_str()), 0);
  StartConsoleWithSnapshots(Date(31, 1, 1990));
  TypeLine("Neu");
  con().QueueKey(kEsc);
  con().QueueKey(kEsc);
  bool remounted = false;
  con().SetBeforeReadKey([&](std::size_t) {
    if (con().KeysLeft() == 2 && !remounted) remounted = RemountReadOnly();
  });
  EXPECT_EQ(RunDiary(), 1);
  ASSERT_TRUE(remounted);
  EXPECT_EQ(CountTone(con().Tones(), {440, 100}), 1);  // the load only
  EXPECT_EQ(FlashMessages(), std::vector<std::string>{"DATEI !!!"});
  EXPECT_EQ(FileBytes(1990), before);
}

TEST_F(FullAndReadOnlyTest, AYearFileThatIsDevFullIsNeitherReadNorWritten) {
  // /dev/full would read as zeros and fail every write with ENOSPC; a device is no year file,
  // so the load fails already and nothing is written to it.
  std::error_code error;
  std::filesystem::create_symlink("/dev/full", YearFile(1990), error);
  if (error) GTEST_SKIP() << "no /dev/full here: " << error.message();

  EXPECT_EQ(RunEditAndQuit(), 1);

  EXPECT_EQ(CountTone(con().Tones(), {440, 100}), 0);  // no load went through
  EXPECT_EQ(FlashMessages(), std::vector<std::string>{"DATEI !!!"});
  EXPECT_EQ(std::filesystem::status(YearFile(1990)).type(), std::filesystem::file_type::character);
}

}  // namespace
}  // namespace diary::testing
