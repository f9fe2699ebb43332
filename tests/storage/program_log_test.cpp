// SPDX-License-Identifier: MIT
// The diary's log: private, appended line by line, bounded by handing the full one on.

#include "storage/program_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temporary_folder.h"

namespace storage {
namespace {

namespace fs = std::filesystem;

// Appends lines through ProgramLog and then checks the files behind its back, with Contents for
// the bytes and Mode for the access bits. The tests cover the first use in a folder that does not
// exist yet, the hand-over to OlderPath at the size limit, and a symlink in the log's place. Each
// uses its own temporary folder, so no lines carry over.
std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The mask drops the file type bits. If stat fails, info stays zeroed and the result is 0, which
// matches no mode expected here.
unsigned Mode(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

TEST(ProgramLog, LinesGoIntoAPrivateFileInAFolderMadeForIt) {
  const test_support::TemporaryFolder temp("program_log");
  const fs::path state = temp.path() / "state" / "diarix";
  ProgramLog log(state);
  ASSERT_EQ(log.Append("diarix: 2 lines of 1990 written back from the journal"),
            basics::IoResult::kOk);
  ASSERT_EQ(log.Append("diarix.conf:3: unknown key \"colour\", the line is ignored"),
            basics::IoResult::kOk);
  EXPECT_EQ(Contents(log.Path()),
            "diarix: 2 lines of 1990 written back from the journal\n"
            "diarix.conf:3: unknown key \"colour\", the line is ignored\n");
  EXPECT_EQ(Mode(log.Path()), 0600u);
  EXPECT_EQ(Mode(state), 0700u);
}

TEST(ProgramLog, AFullLogIsHandedOnAndANewOneBegins) {
  const test_support::TemporaryFolder temp("program_log");
  ProgramLog log(temp.path(), basics::PosixFiles(), 100);
  const std::string line(39, 'a');  // 40 bytes with its line end
  for (int i = 0; i < 5; ++i) ASSERT_EQ(log.Append(line), basics::IoResult::kOk);
  // 40 + 40 fit 100; the third would not: the two go on, and so on.
  EXPECT_EQ(Contents(log.OlderPath()), line + "\n" + line + "\n");
  EXPECT_EQ(Contents(log.Path()), line + "\n");
  EXPECT_LE(fs::file_size(log.Path()) + fs::file_size(log.OlderPath()), 200u);
}

TEST(ProgramLog, ALinkInTheLogsPlaceIsNotFollowed) {
  const test_support::TemporaryFolder temp("program_log");
  const fs::path elsewhere = temp.path() / "elsewhere";
  std::ofstream(elsewhere) << "kept\n";
  ProgramLog log(temp.path());
  // The target exists and can be written, so an append that followed the link would succeed and
  // change it.
  fs::create_symlink(elsewhere, log.Path());
  EXPECT_NE(log.Append("line"), basics::IoResult::kOk);
  EXPECT_EQ(Contents(elsewhere), "kept\n");
}

}  // namespace
}  // namespace storage
