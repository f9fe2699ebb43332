// SPDX-License-Identifier: MIT
// The diary folder's watch on the real file system: what another program does to the folder
// shows as changed names, once, and a wait on its descriptor ends only then.

#include "storage/folder_watch.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/file_contents.h"
#include "tests/support/temporary_folder.h"

namespace storage {
namespace {

namespace fs = std::filesystem;

bool Readable(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
}

class FolderWatchTest : public ::testing::Test {
 protected:
  FolderWatchTest() : temp_("watch"), folder_(temp_.path() / "drive_c" / "diarix") {
    fs::create_directories(folder_);
    test_support::WriteText(folder_ / "1990", "old");
  }
  test_support::TemporaryFolder temp_;
  fs::path folder_;
};

struct ChangeCase {
  const char* name;
  std::function<void(const fs::path& folder)> change;
  const char* changed;  // the name reported
};

TEST_F(FolderWatchTest, WhatOthersDoToAFileShowsAsItsName) {
  const ChangeCase cases[] = {
      {"new version renamed over it",
       [](const fs::path& f) {
         test_support::WriteText(f / ".syncthing.1990.tmp", "new");
         fs::rename(f / ".syncthing.1990.tmp", f / "1990");
       },
       "1990"},
      {"written in place",
       [](const fs::path& f) {
         std::ofstream out(f / "1990", std::ios::binary | std::ios::in);
         out << "x";
       },
       "1990"},
      {"removed", [](const fs::path& f) { fs::remove(f / "1990"); }, "1990"},
      {"renamed away", [](const fs::path& f) { fs::rename(f / "1990", f / "1990.old"); }, "1990"},
      {"conflict copy appears",
       [](const fs::path& f) {
         test_support::WriteText(f / "tmp", "copy");
         fs::rename(f / "tmp", f / "1990.sync-conflict-20261225-101010-ABCDEFG");
       },
       "1990.sync-conflict-20261225-101010-ABCDEFG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::WriteText(folder_ / "1990", "old");
    FolderWatch watch(folder_);
    ASSERT_TRUE(watch.Watching());
    EXPECT_FALSE(Readable(watch.Descriptor()));
    c.change(folder_);
    EXPECT_TRUE(Readable(watch.Descriptor()));
    const auto changes = watch.Take();
    EXPECT_TRUE(changes.Touches(c.changed));
    EXPECT_FALSE(changes.everything);
    // Told once: afterwards nothing waits and the wait would go on.
    EXPECT_FALSE(Readable(watch.Descriptor()));
    EXPECT_FALSE(watch.Take().Any());
  }
}

TEST_F(FolderWatchTest, ReadingAndOtherFoldersSayNothing) {
  FolderWatch watch(folder_);
  ASSERT_TRUE(watch.Watching());
  EXPECT_EQ(test_support::ReadText(folder_ / "1990"), "old");
  test_support::WriteText(temp_.path() / "elsewhere", "x");  // beside the parent
  fs::create_directories(temp_.path() / "drive_d");          // a sibling folder
  EXPECT_FALSE(Readable(watch.Descriptor()));
  EXPECT_FALSE(watch.Take().Any());
}

TEST_F(FolderWatchTest, CollectedChangesWaitForTake) {
  FolderWatch watch(folder_);
  test_support::WriteText(folder_ / "1991", "new");
  watch.Collect();  // what a wake does outside the command loop
  EXPECT_FALSE(Readable(watch.Descriptor()));
  test_support::WriteText(folder_ / "1990", "new");
  const auto changes = watch.Take();
  EXPECT_TRUE(changes.Touches("1991"));
  EXPECT_TRUE(changes.Touches("1990"));
}

TEST_F(FolderWatchTest, AReplacedFolderChangesEverythingAndIsWatchedOnUnderItsName) {
  FolderWatch watch(folder_);
  ASSERT_TRUE(watch.Watching());
  // A sync tool puts a whole new folder in place: the old one away, a new one under its name.
  fs::rename(folder_, temp_.path() / "drive_c" / "diarix.old");
  fs::create_directories(folder_);
  test_support::WriteText(folder_ / "1990", "new");
  EXPECT_TRUE(watch.Take().everything);
  // The old folder, now elsewhere, is no longer watched; the new one is.
  test_support::WriteText(temp_.path() / "drive_c" / "diarix.old" / "1990", "moved");
  EXPECT_FALSE(watch.Take().Any());
  test_support::WriteText(folder_ / "1992", "new");
  const auto later = watch.Take();
  EXPECT_FALSE(later.everything);
  EXPECT_TRUE(later.Touches("1992"));
}

TEST_F(FolderWatchTest, ARemovedFolderIsWatchedAgainWhenItComesBack) {
  FolderWatch watch(folder_);
  fs::remove_all(folder_);
  EXPECT_TRUE(watch.Take().everything);
  fs::create_directories(folder_);
  EXPECT_TRUE(watch.Take().everything);
  test_support::WriteText(folder_ / "1990", "back");
  EXPECT_TRUE(watch.Take().Touches("1990"));
}

TEST(FolderWatch, NoFolderAndNoParentIsNoWatch) {
  const test_support::TemporaryFolder temp("watch");
  FolderWatch watch(temp.path() / "missing" / "diarix");
  EXPECT_FALSE(watch.Watching());
  EXPECT_EQ(watch.Descriptor(), -1);
  EXPECT_FALSE(watch.Take().Any());
}

}  // namespace
}  // namespace storage
