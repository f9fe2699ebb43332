// SPDX-License-Identifier: MIT
// The printer port as the file LPT1: appending, its mode, and DOS results for failures.

#include "console/sdl/printer_port.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace console {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, in which LPT1 can be absent, a regular file or a symlink.
struct PrinterFixture : ::testing::Test {
  void SetUp() override {
    // Process id and test name together keep test processes running at the same time out of each
    // other's folders.
    folder = fs::temp_directory_path() /
             ("printer_port_test_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left this folder behind; a missing one is no error
    // here.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Reads through a separate stream, so it sees only bytes that have left the port; a missing file
  // reads as empty.
  std::string Contents() const {
    std::ifstream in(folder / "LPT1", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path folder;
};

TEST_F(PrinterFixture, CreatesLpt1PrivateAndWritesBeforeReturning) {
  ::umask(022);
  PrinterPort port(folder / "LPT1");
  ASSERT_EQ(port.Open(), kIoOk);
  struct stat info {};
  ASSERT_EQ(::stat((folder / "LPT1").c_str(), &info), 0);
  // The umask of 022 alone would leave group and others read access, so 0600 has to come from the
  // port.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Every byte, a NUL and an escape sequence too, is in the file while the port stays open.
  const std::string bytes("\x1b&l1O\0Zeile\r\n", 13);
  // The explicit length keeps what follows the NUL: 5 + 1 + 5 + 2 = 13 bytes.
  ASSERT_EQ(port.Write(bytes), kIoOk);
  EXPECT_EQ(Contents(), bytes);
  ASSERT_EQ(port.Close(), kIoOk);
}

TEST_F(PrinterFixture, AppendsToWhatIsThere) {
  { std::ofstream(folder / "LPT1", std::ios::binary) << "earlier\r\n"; }
  PrinterPort port(folder / "LPT1");
  ASSERT_EQ(port.Open(), kIoOk);
  ASSERT_EQ(port.Write("later"), kIoOk);
  ASSERT_EQ(port.Close(), kIoOk);
  // Reopening the same object must neither truncate the file nor start at its beginning.
  ASSERT_EQ(port.Open(), kIoOk);
  ASSERT_EQ(port.Write("!"), kIoOk);
  EXPECT_EQ(Contents(), "earlier\r\nlater!");
}

TEST_F(PrinterFixture, FailuresAreDosResults) {
  PrinterPort missing_folder(folder / "no-such-folder" / "LPT1");
  EXPECT_EQ(missing_folder.Open(), kIoPathNotFound);
  EXPECT_EQ(missing_folder.Write("x"), kIoFileNotOpen);
  EXPECT_EQ(missing_folder.Close(), kIoFileNotOpen);

  // A device that takes no more, in the place of a printer.
  fs::create_symlink("/dev/full", folder / "LPT1");
  PrinterPort full(folder / "LPT1");
  ASSERT_EQ(full.Open(), kIoOk);
  EXPECT_EQ(full.Write("page"), kIoWriteFailed);
  // A failed write leaves the port open, so the first Close succeeds and only the second finds
  // nothing open.
  EXPECT_EQ(full.Close(), kIoOk);
  EXPECT_EQ(full.Close(), kIoFileNotOpen);
}

TEST_F(PrinterFixture, ASymlinkToADeviceThatIsGoneFailsAndCreatesNothing) {
  fs::create_directories(folder / "dev");
  // The link's parent folder exists, so an open that may create files would follow the link and
  // make lp0 a regular file.
  fs::create_symlink(folder / "dev" / "lp0", folder / "LPT1");
  PrinterPort port(folder / "LPT1");
  EXPECT_EQ(port.Open(), kIoPathNotFound);
  EXPECT_FALSE(fs::exists(folder / "dev" / "lp0"));
  EXPECT_EQ(port.Write("x"), kIoFileNotOpen);
}

TEST_F(PrinterFixture, ASymlinkLeadsToTheDevice) {
  { std::ofstream(folder / "device", std::ios::binary); }  // the device node's stand-in
  fs::create_symlink(folder / "device", folder / "LPT1");
  PrinterPort port(folder / "LPT1");
  ASSERT_EQ(port.Open(), kIoOk);
  ASSERT_EQ(port.Write("E"), kIoOk);
  // The link itself must survive, with the byte landing in its target.
  EXPECT_TRUE(fs::is_symlink(folder / "LPT1"));
  EXPECT_EQ(fs::file_size(folder / "device"), 1u);
}

}  // namespace
}  // namespace console
