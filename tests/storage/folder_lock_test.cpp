// SPDX-License-Identifier: MIT
// One diary per folder: the lock is exclusive, free again once released, and a program that
// cannot get it learns which process holds it.

#include "storage/folder_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/temporary_folder.h"

namespace storage {
namespace {

namespace fs = std::filesystem;

class FolderLockTest : public ::testing::Test {
 protected:
  const test_support::TemporaryFolder temp_{"folder_lock"};
  const fs::path folder_ = temp_.path();
};

TEST_F(FolderLockTest, IsExclusiveAndNamesItsHolder) {
  {
    const FolderLock first(folder_);
    ASSERT_TRUE(first.Held());
    EXPECT_EQ(first.HolderPid(), 0);

    // Another process asks: it is refused and told who holds the folder.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const FolderLock second(folder_);
      const int code = second.Held() ? 2 : second.HolderPid() == ::getppid() ? 0 : 3;
      std::_Exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the lock was got twice; 3: wrong holder";

    // A second lock in the same process is refused too: flock binds the open folder.
    const FolderLock again(folder_);
    EXPECT_FALSE(again.Held());
    EXPECT_EQ(again.HolderPid(), ::getpid());
  }
  const FolderLock after_release(folder_);
  EXPECT_TRUE(after_release.Held());
}

TEST_F(FolderLockTest, AFolderThatCannotBeOpenedIsNotHeldElsewhere) {
  // A missing folder and a file in a folder's place: the lock is not got, but by nobody, and
  // the reason is kept for the message.
  {
    std::FILE* file = std::fopen((folder_ / "a file").c_str(), "w");
    std::fclose(file);
  }
  struct Case {
    fs::path folder;
    int error;
  };
  for (const Case& c : {Case{folder_ / "no-such-folder", ENOENT}, Case{folder_ / "a file", ENOTDIR},
                        Case{folder_ / "a file" / "diarix", ENOTDIR}}) {
    SCOPED_TRACE(c.folder);
    const FolderLock lock(c.folder);
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(lock.HeldElsewhere());
    EXPECT_EQ(lock.Error(), c.error);
    EXPECT_EQ(lock.HolderPid(), 0);
  }
  const FolderLock first(folder_);
  const FolderLock second(folder_);
  EXPECT_TRUE(second.HeldElsewhere());
  EXPECT_EQ(second.Error(), 0);
  EXPECT_EQ(second.HolderPid(), ::getpid());
  EXPECT_EQ(second.HolderName(), "storage_tests");  // this program
}

TEST_F(FolderLockTest, TheHolderIsTheFlockOnTheSameDeviceAndInode) {
  const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct stat info {};
  ASSERT_EQ(::fstat(fd, &info), 0);
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  char other_inode[64];
  std::snprintf(other_inode, sizeof other_inode, "%02x:%02x:%llu", major(info.st_dev),
                minor(info.st_dev), static_cast<unsigned long long>(info.st_ino) + 1);
  const std::string d(device);
  const struct {
    std::string locks;
    pid_t holder;
  } cases[] = {
      {"1: FLOCK  ADVISORY  WRITE 4711 " + d + " 0 EOF\n", 4711},
      {"1: POSIX  ADVISORY  WRITE 17 " + d +
           " 0 EOF\n"
           "2: FLOCK  ADVISORY  WRITE 4712 " +
           d + " 0 EOF\n",
       4712},
      // A process waiting for the lock is not its holder.
      {"1: -> FLOCK  ADVISORY  WRITE 99 " + d +
           " 0 EOF\n"
           "1: FLOCK  ADVISORY  WRITE 4713 " +
           d + " 0 EOF\n",
       4713},
      {"1: FLOCK  ADVISORY  WRITE 4714 " + std::string(other_inode) + " 0 EOF\n", 0},
      {"1: FLOCK  ADVISORY  WRITE 4715 ff:ff:" + std::to_string(info.st_ino) + " 0 EOF\n", 0},
      {"1: OFDLCK ADVISORY  WRITE -1 " + d + " 0 EOF\n", 0},
      {"garbage\n\n1: FLOCK\n", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FlockHolder(fd, c.locks), c.holder) << c.locks;
  }
  ::close(fd);
}

}  // namespace
}  // namespace storage
