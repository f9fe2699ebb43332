// SPDX-License-Identifier: MIT
// The diary's save when another machine changed the year file while the month was shown: its
// lines stay, and a line that finds no empty line of its day is rescued, flashed and reported.

#include <string>
#include <vector>

#include "diary_fixture.h"
#include "tests/support/faulty_file_system.h"

namespace diary::testing {
namespace {

using Op = storage::FaultyFileSystem::Operation;

class MergedSaveTest : public DiaryTest {
 protected:
  void SetUp() override {
    DiaryTest::SetUp();
    MakeYearFile(1990);
  }
};

TEST_F(MergedSaveTest, EscEscKeepsTheOtherMachinesLinesAndSaysWhatWasRescued) {
  struct Case {
    const char* name;
    bool full_day;  // every line of 5 February in use before the start
    int other_day, other_line;
    // Where the other machine's "Dort" ends in the file (0: rescued).
    int dort_day, dort_line;
  };
  const std::vector<Case> cases = {
      {"another day's line", false, 20, 3, 20, 3},
      {"the same line", false, 5, 1, 5, 2},
      {"the same line of a full day", true, 5, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeYearFile(1990);
    std::filesystem::remove_all(StateFolder());
    if (c.full_day) {
      for (int line = 2; line <= storage::kLinesPerDay; ++line)
        PutLine(5, 2, 1990, line, "voll" + std::to_string(line), "");
    }
    storage::FaultyFileSystem files(*files_);
    // Another machine's version lands before the exit's save opens the file.
    files.RunBeforeNth(Op::kOpen, 2,
                       [&] { PutLine(c.other_day, 2, 1990, c.other_line, "Dort", ""); });
    UseFileSystem(files);
    auto& con = StartConsoleWithSnapshots({1990, 2, 5, 1});
    con.QueueKey(kEnter);
    con.QueueKeys("Hier");
    con.QueueKey(kEnter);
    con.QueueKey(kEsc);
    con.QueueKey(kEsc);

    EXPECT_EQ(RunDiary(), 0);

    EXPECT_EQ(StoredText(5, 2, 1990, 1), "Hier");
    if (c.dort_day != 0) {
      EXPECT_EQ(StoredText(c.dort_day, 2, 1990, c.dort_line), "Dort");
      EXPECT_TRUE(reports_.empty());
      EXPECT_EQ(CountTone(con.Tones(), {200, 500}), 0);
      continue;
    }
    ASSERT_EQ(reports_.size(), 1U);
    EXPECT_EQ(reports_[0],
              "diarix: 1 line of 1990 changed elsewhere found no empty line on its day; "
              "kept in " +
                  RescuePath().string());
    EXPECT_NE(test_support::ReadText(RescuePath()).find("\"Dort\""), std::string::npos);
    EXPECT_EQ(CountTone(con.Tones(), {200, 500}), 1);
    const console::Surface* flash = ScreenAtPause(4000);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(console::BitmapTextAt(*flash, 556, 184, console::kYellow, 10), "GERETTET !");
  }
}

}  // namespace
}  // namespace diary::testing
