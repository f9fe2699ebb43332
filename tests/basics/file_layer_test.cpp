// SPDX-License-Identifier: MIT
// The file layer: the POSIX calls and the in-memory power-cut double answer alike, writing all
// of a buffer survives signals and short writes, and a whole-file replace is durable when it
// returns and leaves nothing behind when it fails.
#include "basics/file_layer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "basics/private_folders.h"
#include "tests/support/power_cut_files.h"
#include "tests/support/temporary_folder.h"

namespace basics {
namespace {

namespace fs = std::filesystem;
using test_support::PowerCutFiles;
using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

class BothLayers : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "Posix") {
      temp_ = std::make_unique<test_support::TemporaryFolder>("file_layer");
      folder_ = temp_->path();
      files_ = &PosixFiles();
    } else {
      folder_ = "/test";
      memory_.AddFolder(folder_);
      files_ = &memory_;
    }
  }
  FileLayer& files() { return *files_; }

  std::unique_ptr<test_support::TemporaryFolder> temp_;
  PowerCutFiles memory_;
  FileLayer* files_ = nullptr;
  fs::path folder_;
};

// Each call with its result and errno, the same on the real file system and on the double, so
// that what the code under a power-cut test sees is what it sees on a disk.
TEST_P(BothLayers, CallsAnswerAsPosixDoes) {
  const fs::path file = folder_ / "file";
  const auto expect_failure = [](IoResult result, IoResult dos, int error) {
    const int seen = errno;
    EXPECT_EQ(result, dos);
    EXPECT_EQ(seen, error) << std::strerror(seen);
  };
  Descriptor fd;
  expect_failure(files().Open(file, O_RDONLY, 0, fd), IoResult::kPathNotFound, ENOENT);
  EXPECT_FALSE(fd.IsOpen());
  ASSERT_EQ(files().Open(file, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, fd), IoResult::kOk);
  Descriptor again;
  expect_failure(files().Open(file, O_RDWR | O_CREAT | O_EXCL, 0600, again), IoResult::kFileExists,
                 EEXIST);

  ASSERT_EQ(fd.WriteAllAt(3, BytesOf("lo!")), IoResult::kOk);
  ASSERT_EQ(fd.WriteAllAt(0, BytesOf("hel")), IoResult::kOk);
  Bytes back(8);
  std::size_t done = 0;
  ASSERT_EQ(fd.ReadFullAt(1, back, done), IoResult::kOk);
  EXPECT_EQ(done, 5u);  // to the end of the file
  EXPECT_EQ(Bytes(back.begin(), back.begin() + 5), BytesOf("ello!"));
  ASSERT_EQ(fd.Truncate(2), IoResult::kOk);
  FileStatus status;
  ASSERT_EQ(fd.Status(status), IoResult::kOk);
  EXPECT_TRUE(status.IsRegular());
  EXPECT_EQ(status.size, 2u);
  EXPECT_EQ(status.mode, 0600u);
  EXPECT_EQ(fd.Sync(), IoResult::kOk);
  EXPECT_EQ(fd.Close(), IoResult::kOk);
  expect_failure(fd.Sync(), IoResult::kFileNotOpen, EBADF);

  // Names: a link never replaces, a rename does, and a file is no folder.
  expect_failure(files().Open(file / "inside", O_RDWR | O_CREAT, 0600, fd), IoResult::kPathNotFound,
                 ENOTDIR);
  ASSERT_EQ(files().Link(file, folder_ / "second"), IoResult::kOk);
  expect_failure(files().Link(file, folder_ / "second"), IoResult::kFileExists, EEXIST);
  ASSERT_EQ(files().Rename(folder_ / "second", file), IoResult::kOk);  // the same file: no-op
  ASSERT_EQ(files().Rename(file, folder_ / "third"), IoResult::kOk);
  expect_failure(files().StatusOf(file, true, status), IoResult::kPathNotFound, ENOENT);
  ASSERT_EQ(files().StatusOf(folder_ / "third", false, status), IoResult::kOk);
  EXPECT_EQ(status.size, 2u);
  ASSERT_EQ(files().Unlink(folder_ / "third"), IoResult::kOk);
  expect_failure(files().Unlink(folder_ / "third"), IoResult::kPathNotFound, ENOENT);

  // Folders.
  ASSERT_EQ(files().MakeFolder(folder_ / "sub", 0700), IoResult::kOk);
  expect_failure(files().MakeFolder(folder_ / "sub", 0700), IoResult::kFileExists, EEXIST);
  expect_failure(files().MakeFolder(folder_ / "a" / "b", 0700), IoResult::kPathNotFound, ENOENT);
  expect_failure(files().Open(folder_ / "sub", O_RDWR, 0, fd), IoResult::kAccessDenied, EISDIR);
  EXPECT_EQ(files().SyncFolder(folder_ / "sub"), IoResult::kOk);
  expect_failure(files().SyncFolder(folder_ / "missing"), IoResult::kPathNotFound, ENOENT);
}

TEST_P(BothLayers, ReplaceFileLeavesTheNewFileOrTheOldOneAndNoTemporaryName) {
  const fs::path target = folder_ / "out";
  ASSERT_EQ(ReplaceFile(files(), target, BytesOf("old")), IoResult::kOk);
  // A temporary name left by a run that was cut short is taken over.
  Descriptor stale;
  ASSERT_EQ(files().Open(folder_ / "out.new", O_WRONLY | O_CREAT, 0600, stale), IoResult::kOk);
  stale.Close();
  ASSERT_EQ(ReplaceFile(files(), target, BytesOf("new bytes"), folder_ / "out.new"), IoResult::kOk);
  Descriptor fd;
  ASSERT_EQ(files().Open(target, O_RDONLY, 0, fd), IoResult::kOk);
  Bytes back(16);
  std::size_t done = 0;
  ASSERT_EQ(fd.ReadFullAt(0, back, done), IoResult::kOk);
  EXPECT_EQ(Bytes(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(done)),
            BytesOf("new bytes"));
  FileStatus status;
  EXPECT_EQ(fd.Status(status), IoResult::kOk);
  EXPECT_EQ(status.mode, 0600u);

  // A rename onto a folder that holds something fails: the folder stays, the temporary goes.
  ASSERT_EQ(files().MakeFolder(folder_ / "taken", 0700), IoResult::kOk);
  ASSERT_EQ(ReplaceFile(files(), folder_ / "taken" / "inside", BytesOf("x")), IoResult::kOk);
  NewFile::Step failed = NewFile::Step::kNone;
  NewFile file;
  ASSERT_EQ(NewFile::CreateUnique(files(), folder_ / "taken.", file), IoResult::kOk);
  EXPECT_EQ(file.path().filename().string().size(), std::string("taken.").size() + 6);
  EXPECT_NE(file.CommitAs(folder_ / "taken", &failed), IoResult::kOk);
  EXPECT_EQ(failed, NewFile::Step::kRename);
  file = NewFile();
  ASSERT_EQ(files().StatusOf(folder_ / "taken", true, status), IoResult::kOk);
  EXPECT_TRUE(status.IsFolder());
  // Only the names made on purpose are left.
  for (const char* gone : {"out.new", "taken.XXXXXX"}) {
    EXPECT_NE(files().StatusOf(folder_ / gone, false, status), IoResult::kOk) << gone;
  }
  if (GetParam() == "Posix") {
    EXPECT_EQ(test_support::NamesIn(folder_), (std::vector<std::string>{"out", "taken"}));
  } else {
    EXPECT_EQ(memory_.NamesIn(folder_), (std::vector<std::string>{"out", "taken"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Layers, BothLayers, ::testing::Values("Posix", "PowerCut"),
                         [](const auto& layer) { return layer.param; });

// What survives a power cut, per call: only what an fsync of the file, and of the folder for
// its name, made durable.
TEST(PowerCutFiles, KeepsOnlyWhatFileAndFolderSyncsMadeDurable) {
  PowerCutFiles disk;
  disk.AddFolder("/d");
  disk.AddFile("/d/kept", BytesOf("durable"));
  const auto write = [&](const char* path, const std::string& text, bool sync) {
    Descriptor fd;
    ASSERT_EQ(disk.Open(path, O_WRONLY | O_CREAT, 0600, fd), IoResult::kOk);
    ASSERT_EQ(fd.WriteAllAt(0, BytesOf(text)), IoResult::kOk);
    if (sync) {
      ASSERT_EQ(fd.Sync(), IoResult::kOk);
    }
  };
  write("/d/kept", "DURABLE", true);  // synced in place: survives
  write("/d/kept", "lost", false);    // over it, not synced: undone
  write("/d/named_only", "y", false);
  ASSERT_EQ(disk.SyncFolder("/d"), IoResult::kOk);  // its name survives, its bytes do not
  write("/d/synced_only", "x", true);               // its name was never made durable
  ASSERT_EQ(disk.Rename("/d/named_only", "/d/renamed"), IoResult::kOk);  // undone
  ASSERT_EQ(disk.Link("/d/kept", "/d/linked"), IoResult::kOk);           // undone
  ASSERT_EQ(disk.MakeFolder("/d/sub", 0700), IoResult::kOk);  // gone, and what it holds with it
  write("/d/sub/inner", "z", true);
  ASSERT_EQ(disk.SyncFolder("/d/sub"), IoResult::kOk);
  ASSERT_EQ(disk.MakeFolder("/e", 0700), IoResult::kOk);  // made durable by the sync of "/"
  ASSERT_EQ(disk.SyncFolder("/"), IoResult::kOk);
  const std::uint64_t changes = disk.DurableChanges();

  const PowerCutFiles cut = disk.AfterPowerCut();
  EXPECT_EQ(cut.NamesIn("/d"), (std::vector<std::string>{"kept", "named_only"}));
  EXPECT_EQ(cut.NamesIn("/"), (std::vector<std::string>{"d", "e"}));
  EXPECT_EQ(cut.Contents("/d/kept"), BytesOf("DURABLE"));
  EXPECT_EQ(cut.Contents("/d/named_only"), Bytes{});
  // The file system it was copied from goes on as it was.
  EXPECT_EQ(disk.DurableChanges(), changes);
  EXPECT_EQ(disk.Contents("/d/kept"), BytesOf("lostBLE"));
  EXPECT_EQ(disk.NamesIn("/d"),
            (std::vector<std::string>{"kept", "linked", "renamed", "sub", "synced_only"}));

  // Once the folder is synced, the rename, the link and the new folder hold too; an unlink
  // after that is undone until the next sync, and nothing open survives the cut.
  ASSERT_EQ(disk.SyncFolder("/d"), IoResult::kOk);
  ASSERT_EQ(disk.Unlink("/d/linked"), IoResult::kOk);
  Descriptor open;
  ASSERT_EQ(disk.Open("/d/kept", O_RDONLY, 0, open), IoResult::kOk);
  disk.PowerCut();
  EXPECT_EQ(disk.NamesIn("/d"),
            (std::vector<std::string>{"kept", "linked", "renamed", "sub", "synced_only"}));
  EXPECT_EQ(disk.Contents("/d/linked"), BytesOf("DURABLE"));
  EXPECT_EQ(disk.Contents("/d/renamed"), Bytes{});
  EXPECT_EQ(disk.Contents("/d/synced_only"), BytesOf("x"));
  EXPECT_EQ(disk.Contents("/d/sub/inner"), BytesOf("z"));
  Bytes byte(1);
  std::size_t done = 0;
  EXPECT_EQ(open.ReadSome(byte, done), IoResult::kReadFailed);
  EXPECT_EQ(errno, EBADF);
}

// Private folders made on the double are there after a cut: each one's parent was synced.
TEST(PrivateFolders, OutlastAPowerCut) {
  PowerCutFiles disk;
  ASSERT_EQ(MakePrivateFolders("/state/diarix/deep", disk), IoResult::kOk);
  const PowerCutFiles cut = disk.AfterPowerCut();
  EXPECT_EQ(cut.NamesIn("/state/diarix"), std::vector<std::string>{"deep"});
  PowerCutFiles probe = cut;
  FileStatus status;
  ASSERT_EQ(probe.StatusOf("/state/diarix/deep", true, status), IoResult::kOk);
  EXPECT_EQ(status.mode, 0700u);
}

// A blocking pipe that is full, and signals without SA_RESTART while the writer waits on it:
// each one either cuts a write short or interrupts it before any byte (EINTR). Every byte must
// arrive all the same, in order.
TEST(PosixFiles, WriteAllGoesOnAfterSignalsAndShortWrites) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};
  sigemptyset(&quiet.sa_mask);
  quiet.sa_flags = 0;
  struct sigaction old {};
  ASSERT_EQ(::sigaction(SIGUSR1, &quiet, &old), 0);

  Bytes bytes(1 << 20);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  Bytes received;
  const pthread_t writer = ::pthread_self();
  std::thread reader([&] {
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ::pthread_kill(writer, SIGUSR1);
    }
    std::uint8_t chunk[4096];
    for (;;) {
      const ssize_t n = ::read(pipe_fds[0], chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      received.insert(received.end(), chunk, chunk + n);
    }
  });
  Descriptor out(PosixFiles(), pipe_fds[1]);
  EXPECT_EQ(out.WriteAll(bytes), IoResult::kOk) << std::strerror(errno);
  EXPECT_EQ(out.Close(), IoResult::kOk);
  reader.join();
  ::close(pipe_fds[0]);
  ::sigaction(SIGUSR1, &old, nullptr);
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(received == bytes);
}

}  // namespace
}  // namespace basics
