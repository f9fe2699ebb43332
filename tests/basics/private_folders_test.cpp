// SPDX-License-Identifier: MIT
#include "basics/private_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temporary_folder.h"

namespace basics {
namespace {

namespace fs = std::filesystem;

TEST(PrivateFolders, EveryFolderMadeIsPrivateAndOthersStayAsTheyAre) {
  const test_support::TemporaryFolder temp("private_folders");
  const fs::path root = temp.path();
  // The root gets group bits that a private folder lacks, so the check on it below would show if
  // MakePrivateFolders had changed a folder that was already there.
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  const auto mode = [](const fs::path& path) { return fs::status(path).permissions(); };

  ASSERT_EQ(MakePrivateFolders(root / "a" / "b" / "c"), IoResult::kOk);
  EXPECT_EQ(mode(root / "a"), fs::perms::owner_all);
  EXPECT_EQ(mode(root / "a" / "b" / "c"), fs::perms::owner_all);
  EXPECT_EQ(mode(root), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_EQ(MakePrivateFolders(root / "a" / "b"), IoResult::kOk);  // already there

  // A symlink to a folder is a folder; a file on the way is not.
  fs::create_directory_symlink(root / "a", root / "link");
  // The folder is made through the link, so the next check looks for it under the link's target.
  EXPECT_EQ(MakePrivateFolders(root / "link" / "d"), IoResult::kOk);
  EXPECT_TRUE(fs::is_directory(root / "a" / "d"));
  // The unnamed stream closes at the end of this statement, so the file is there for both calls
  // below: first as a parent, then as the last part of the path.
  std::ofstream(root / "file") << "x";
  EXPECT_EQ(MakePrivateFolders(root / "file" / "e"), IoResult::kPathNotFound);
  EXPECT_EQ(MakePrivateFolders(root / "file"), IoResult::kPathNotFound);
}

}  // namespace
}  // namespace basics
