// SPDX-License-Identifier: MIT
// A file mapped to be read, cut by someone else while it is: the process goes on, the pages
// beyond the cut read as zeros and the cut is told; a bus error of any other mapping still ends
// the process as it would without the mapping's handler.

#include "storage/mapped_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/support/temporary_folder.h"

namespace storage {
namespace {

class MappedFileTest : public ::testing::Test {
 protected:
  // A file of `pages` pages of 0xAB, opened to read and write.
  int MakeFile(const char* name, std::size_t pages) {
    const auto path = folder_.path() / name;
    test_support::WriteBytes(path, std::vector<std::uint8_t>(pages * page_, 0xAB));
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    fds_.push_back(fd);
    return fd;
  }
  void TearDown() override {
    for (const int fd : fds_) ::close(fd);
  }

  const std::size_t page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  test_support::TemporaryFolder folder_{"mapped-file"};
  std::vector<int> fds_;
};

TEST_F(MappedFileTest, AFileCutWhileMappedReadsZerosBeyondTheCut) {
  const int fd = MakeFile("1990", 3);
  MappedFile mapped;
  ASSERT_TRUE(mapped.Map(fd, 3 * page_));
  const auto bytes = mapped.Bytes();
  ASSERT_EQ(bytes.size(), 3 * page_);
  EXPECT_EQ(bytes[page_ + 7], 0xAB);
  EXPECT_FALSE(mapped.Cut());

  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(page_ + 100)), 0);
  // Volatile reads: the compiler must not keep the byte read before the cut.
  const volatile std::uint8_t* const data = bytes.data();
  EXPECT_EQ(data[2 * page_ + 5], 0);  // a whole page beyond the end: a bus error, then zeros
  EXPECT_TRUE(mapped.Cut());
  EXPECT_EQ(data[10], 0xAB);        // before the cut, as it was
  EXPECT_EQ(data[page_ + 100], 0);  // the rest of the file's last page

  // The next file mapped starts uncut.
  const int other = MakeFile("1991", 1);
  ASSERT_TRUE(mapped.Map(other, page_));
  EXPECT_EQ(mapped.Bytes()[0], 0xAB);
  EXPECT_FALSE(mapped.Cut());
  mapped.Unmap();
  EXPECT_TRUE(mapped.Bytes().empty());
}

TEST_F(MappedFileTest, NothingIsMappedForAnEmptyFile) {
  const int fd = MakeFile("1990", 0);
  MappedFile mapped;
  EXPECT_FALSE(mapped.Map(fd, 0));
  EXPECT_TRUE(mapped.Bytes().empty());
  EXPECT_FALSE(mapped.Cut());
}

// Killed by SIGBUS, or ended by the handler that was there before: a sanitizer's reports the
// error and exits with 1.
bool EndedByBusError(int status) {
  return (WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) ||
         (WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

TEST_F(MappedFileTest, ABusErrorElsewhereStillEndsTheProcess) {
  const int ours = MakeFile("1990", 1);
  const int theirs = MakeFile("1991", 2);
  EXPECT_EXIT(
      {
        MappedFile mapped;  // the handler is in place from here on
        if (!mapped.Map(ours, page_)) ::_exit(3);
        void* const other = ::mmap(nullptr, 2 * page_, PROT_READ, MAP_SHARED, theirs, 0);
        if (other == MAP_FAILED) ::_exit(4);
        if (::ftruncate(theirs, 0) != 0) ::_exit(5);
        const volatile std::uint8_t* const data = static_cast<const std::uint8_t*>(other);
        ::_exit(data[page_ + 1]);
      },
      EndedByBusError, "");
}

}  // namespace
}  // namespace storage
