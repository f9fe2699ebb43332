// SPDX-License-Identifier: MIT
// The tools' temporary output file on its own: its name and mode, what a commit leaves, and each
// step that can fail.
#include "tools/common/temp_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "lpt2pdf_fixtures.h"
#include "tests/support/temporary_folder.h"

namespace tool_files {
namespace {

using lpt2pdf::fixtures::ReadFile;
using lpt2pdf::fixtures::WriteFile;
namespace fs = std::filesystem;

void Write(const TempFile& file, const std::string& bytes) {
  ASSERT_TRUE(WriteAll(file.fd(), bytes.data(), bytes.size())) << std::strerror(errno);
}

TEST(TempFile, IsANewPrivateFileThatTakesTheTargetsNameOnCommit) {
  const test_support::TemporaryFolder folder("temp_file");
  const fs::path target = folder.path() / "out.csv";
  WriteFile(target, "old");
  FileError failure;
  auto file = TempFile::Create(folder.path() / "out.csv.", failure);
  ASSERT_TRUE(file) << failure.Text();
  const std::string name = file->path().filename().string();
  EXPECT_EQ(name.size(), std::string("out.csv.").size() + 6) << name;
  EXPECT_EQ(name.rfind("out.csv.", 0), 0U) << name;
  struct stat st {};
  ASSERT_EQ(::stat(file->path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600U);
  EXPECT_EQ(ReadFile(target), "old");  // the target is untouched until the commit

  Write(*file, "new bytes");
  const FileError committed = file->CommitAs(target);
  EXPECT_FALSE(committed) << committed.Text();
  file.reset();
  EXPECT_EQ(ReadFile(target), "new bytes");
  EXPECT_EQ(test_support::NamesIn(folder.path()), std::vector<std::string>{"out.csv"});
}

TEST(TempFile, LeavesNoNameBehindUncommittedOrUnlinked) {
  const test_support::TemporaryFolder folder("temp_file");
  FileError failure;
  {
    auto dropped = TempFile::Create(folder.path() / "a.", failure);
    ASSERT_TRUE(dropped) << failure.Text();
    Write(*dropped, "half");
  }
  EXPECT_TRUE(test_support::NamesIn(folder.path()).empty());

  auto scratch = TempFile::Create(folder.path() / ".scratch.", failure);
  ASSERT_TRUE(scratch) << failure.Text();
  scratch->Unlink();
  EXPECT_TRUE(test_support::NamesIn(folder.path()).empty());
  Write(*scratch, "still there");  // the descriptor lives on without a name
  char back[5] = {};
  EXPECT_EQ(::pread(scratch->fd(), back, 5, 0), 5);
  EXPECT_EQ(std::string(back, 5), "still");
}

TEST(TempFile, NamesTheStepThatFailed) {
  const test_support::TemporaryFolder folder("temp_file");
  FileError failure;
  EXPECT_FALSE(TempFile::Create(folder.path() / "missing" / "x.", failure));
  EXPECT_EQ(failure.step, FileError::Step::kCreate);
  EXPECT_EQ(failure.error, ENOENT);
  // The folder that is missing is named, not a temporary name the user never gave.
  EXPECT_EQ(failure.Text(), (folder.path() / "missing").string() + ": " + std::strerror(ENOENT));

  // A rename onto a folder that holds a file fails; the folder and its file stay, and the
  // temporary file goes when it is dropped.
  const fs::path taken = folder.path() / "taken";
  fs::create_directory(taken);
  WriteFile(taken / "inside", "kept");
  {
    auto file = TempFile::Create(folder.path() / "taken.", failure);
    ASSERT_TRUE(file) << failure.Text();
    const FileError renamed = file->CommitAs(taken);
    EXPECT_EQ(renamed.step, FileError::Step::kRename);
    EXPECT_NE(renamed.error, 0);
    EXPECT_EQ(renamed.path, taken);
  }
  EXPECT_EQ(test_support::NamesIn(folder.path()), std::vector<std::string>{"taken"});
  EXPECT_EQ(ReadFile(taken / "inside"), "kept");
}

TEST(WriteAll, ReportsAFullDeviceByItsErrno) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  errno = 0;
  EXPECT_FALSE(WriteAll(fd, "x", 1));
  EXPECT_EQ(errno, ENOSPC);
  ::close(fd);
}

}  // namespace
}  // namespace tool_files
