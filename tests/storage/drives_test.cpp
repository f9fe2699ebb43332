// SPDX-License-Identifier: MIT
#include "storage/drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/temporary_folder.h"

namespace storage {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // A null value removes the variable, which is not the same as setting it to "". The old value is
  // copied because the pointer from getenv may no longer be valid once the environment changes.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An empty optional means the variable was not set before, so it is removed again; one that
    // was set to "" gets its empty string back.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the string literals used here
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Drives, DrivesFolderFollowsXdgDataHomeOnlyWhenAbsolute) {
  struct Case {
    const char* xdg;
    const char* expected;
  };
  const Case cases[] = {
      {"/data/me", "/data/me/diarix"},
      {"relative/data", "/home/tester/.local/share/diarix"},
      {"", "/home/tester/.local/share/diarix"},
      {nullptr, "/home/tester/.local/share/diarix"},
  };
  // HOME stays fixed for the whole test, while XDG_DATA_HOME is set anew for each row and put back
  // at the end of each pass.
  ScopedEnv home("HOME", "/home/tester");
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    // Streaming a null char pointer is undefined, hence the substitute text for the unset case.
    EXPECT_EQ(DrivesFolder(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(Drives, DriveLettersAreLowerCaseFolders) {
  const fs::path drives = "/d";
  EXPECT_EQ(DriveFolder(drives, 'A'), fs::path("/d/drive_a"));
  EXPECT_EQ(DriveFolder(drives, 'z'), fs::path("/d/drive_z"));
  EXPECT_EQ(DiaryFolder(drives), fs::path("/d/drive_c/diarix"));
}

class DiaryFolderTest : public ::testing::Test {
 protected:
  // The permission bits alone: the mask drops the file type, so a private folder gives 0700. A
  // path that cannot be read gives 0, which fails the comparison with 0700.
  static unsigned Mode(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
  }

  const test_support::TemporaryFolder temp_{"drives"};
  const fs::path root_ = temp_.path();
};

TEST_F(DiaryFolderTest, CreatesDriveCAndItsDiaryFolderPrivately) {
  // Even "share" does not exist yet, so the call has to make four levels, and each of them must be
  // private, not just the last.
  const fs::path drives = root_ / "share" / "diarix";
  ASSERT_EQ(EnsureDiaryFolder(drives), basics::IoResult::kOk);
  EXPECT_TRUE(fs::is_directory(DiaryFolder(drives)));
  for (const fs::path& made : {root_ / "share", drives, drives / "drive_c", DiaryFolder(drives)}) {
    EXPECT_EQ(Mode(made), 0700u) << made;
  }
  // No other drive comes into being, and a second call finds everything in place.
  EXPECT_FALSE(fs::exists(drives / "drive_a"));
  ASSERT_EQ(EnsureDiaryFolder(drives), basics::IoResult::kOk);
}

TEST_F(DiaryFolderTest, AFileInTheWayIsAMissingPath) {
  // A regular file takes the name of the drive C folder, so the diary folder below it cannot be
  // made.
  std::ofstream(root_ / "drive_c") << "not a folder";
  EXPECT_EQ(EnsureDiaryFolder(root_), basics::IoResult::kPathNotFound);
}

}  // namespace
}  // namespace storage
