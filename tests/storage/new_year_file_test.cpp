// SPDX-License-Identifier: MIT
#include "storage/new_year_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "storage/file_system.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/file_contents.h"
#include "tests/support/temporary_folder.h"

namespace storage {
namespace {

namespace fs = std::filesystem;

using test_support::ReadText;

// Checks WriteNewYearFile on a real folder: the tests call it with a year and a policy for a taken
// name, then compare the result code, the bytes on disk and the full list of names left behind.
// That list is what shows a leftover temporary file. Planted links point into root_, the parent of
// folder_, so a write that followed one would appear beside the folder and not in its listing. The
// failure test wraps files_ so that one operation at a time goes wrong.
class NewYearFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(folder_); }

  // True when `path` is a regular file holding the empty year 1992 (368 days of 14 records).
  static bool IsEmpty1992(const fs::path& path) {
    // symlink_status looks at the name itself; plain status would follow a link and accept a year
    // file that lies elsewhere.
    if (!fs::is_regular_file(fs::symlink_status(path))) return false;
    const std::string bytes = ReadText(path);
    return bytes.size() == 368u * 14 * 70 &&
           std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
  }
  std::vector<std::string> Names() const { return test_support::NamesIn(folder_); }

  // Members are initialised in this order: root_ needs temp_, and folder_ needs root_.
  const test_support::TemporaryFolder temp_{"new_year_file"};
  const fs::path root_ = temp_.path();
  const fs::path folder_ = root_ / "diarix";
  std::unique_ptr<FileSystem> files_ = MakePosixFileSystem();
};

TEST_F(NewYearFileTest, AMissingYearIsMadeWholeWithOwnerOnlyAccess) {
  ASSERT_EQ(WriteNewYearFile(*files_, folder_ / "1992", 1992, ExistingYearFile::kKeep),
            basics::IoResult::kOk);
  EXPECT_TRUE(IsEmpty1992(folder_ / "1992"));
  // The comparison is exact, so a single bit for group or others fails it.
  EXPECT_EQ(fs::status(folder_ / "1992").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Names(), std::vector<std::string>{"1992"});
}

TEST_F(NewYearFileTest, KeepLeavesATakenNameAsItWas) {
  std::ofstream(folder_ / "1992") << "entries";
  fs::create_symlink(root_ / "outside", folder_ / "1993");  // dangling, still a taken name
  EXPECT_EQ(WriteNewYearFile(*files_, folder_ / "1992", 1992, ExistingYearFile::kKeep),
            basics::IoResult::kFileExists);
  // exists() is false for a dangling link, so a check that follows links would take this name as
  // free.
  EXPECT_EQ(WriteNewYearFile(*files_, folder_ / "1993", 1993, ExistingYearFile::kKeep),
            basics::IoResult::kFileExists);
  EXPECT_EQ(ReadText(folder_ / "1992"), "entries");
  EXPECT_TRUE(fs::is_symlink(folder_ / "1993"));
  EXPECT_FALSE(fs::exists(root_ / "outside"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"1992", "1993"}));
}

TEST_F(NewYearFileTest, PlantedNamesNeverLeadOutOfTheFolder) {
  // A dangling symlink at the year's name and at the temporary name, and a stale temporary
  // file of a killed run at another year.
  fs::create_symlink(root_ / "outside_year", folder_ / "1992");
  fs::create_symlink(root_ / "outside_temporary", folder_ / "1992.TMP");
  std::ofstream(folder_ / "1990.TMP") << "half written";
  for (const int year : {1992, 1990}) {
    SCOPED_TRACE(year);
    ASSERT_EQ(
        WriteNewYearFile(*files_, folder_ / std::to_string(year), year, ExistingYearFile::kReplace),
        basics::IoResult::kOk);
  }
  EXPECT_TRUE(IsEmpty1992(folder_ / "1992"));
  // 1990 has 365 days and two spare ones: 367 x 14 x 70 = 359660 bytes, with nothing left of the
  // stale text.
  EXPECT_EQ(fs::file_size(folder_ / "1990"), 367u * 14 * 70);
  EXPECT_FALSE(fs::exists(root_ / "outside_year"));
  EXPECT_FALSE(fs::exists(root_ / "outside_temporary"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"1990", "1992"}));
}

TEST_F(NewYearFileTest, AFailureRemovesTheTemporaryFileAndKeepsTheOldOne) {
  using Operation = FaultyFileSystem::Operation;
  // A failure at kRename comes when the new file is already complete, and even then it has to go.
  for (const Operation op : {Operation::kCreateNew, Operation::kWrite, Operation::kSync,
                             Operation::kClose, Operation::kRename}) {
    SCOPED_TRACE(static_cast<int>(op));
    std::ofstream(folder_ / "1992") << "entries";
    // A new wrapper each round keeps the failure set for one operation out of the next round.
    FaultyFileSystem files(*files_);
    files.FailNth(op, 1, basics::IoResult::kDeviceError);
    EXPECT_EQ(WriteNewYearFile(files, folder_ / "1992", 1992, ExistingYearFile::kReplace),
              basics::IoResult::kDeviceError);
    EXPECT_EQ(ReadText(folder_ / "1992"), "entries");
    EXPECT_EQ(Names(), std::vector<std::string>{"1992"});
  }
}

}  // namespace
}  // namespace storage
