// SPDX-License-Identifier: MIT
// The sync of the diary folder with other machines (sync = git): before the first month is read,
// after the last save at exit, and what the status row says meanwhile and when it fails.

#include <string>
#include <vector>

#include "diary/screen_layout.h"
#include "diary_fixture.h"

namespace diary::testing {
namespace {

using SyncOutcome = Diary::SyncOutcome;

class FolderSyncTest : public DiaryTest {
 protected:
  std::string StatusAt(const console::Surface& s, int x, int length) {
    return console::BitmapTextAt(s, x, kStatusY, console::kYellow, length);
  }
};

TEST_F(FolderSyncTest, RunsBeforeTheFirstReadAndAfterTheLastSave) {
  MakeYearFile(1990);
  auto& c = StartConsoleWithSnapshots({1990, 1, 31, 3});
  c.QueueKey(kEnter);
  c.QueueKeys("Neu");
  c.QueueKey(kEnter);
  c.QueueKey(kEsc);
  c.QueueKey(kEsc);
  std::vector<std::string> status_while_syncing;
  std::string typed_line_at_exit_sync;
  int runs = 0;
  diary().SetSync([&] {
    status_while_syncing.push_back(StatusAt(c.surface(), kLoadingX, 8));
    if (++runs == 1) {
      // Another machine's line arrives with the first sync.
      PutLine(31, 1, 1990, 2, "vom Laptop", "5");
    } else {
      typed_line_at_exit_sync = StoredText(31, 1, 1990, 1);
    }
    return SyncOutcome::kSynced;
  });

  EXPECT_EQ(RunDiary(), 0);

  EXPECT_EQ(runs, 2);
  EXPECT_EQ(status_while_syncing, (std::vector<std::string>{"ABGLEICH", "ABGLEICH"}));
  // The month was read after the sync: saving it at exit kept the line that came in.
  EXPECT_EQ(StoredText(31, 1, 1990, 2), "vom Laptop");
  // The exit's sync came after the save.
  EXPECT_EQ(typed_line_at_exit_sync, "Neu");
  EXPECT_EQ(ScreenAtPause(4000), nullptr);  // no flash
}

TEST_F(FolderSyncTest, AFailedSyncFlashesAndTheDiaryGoesOn) {
  struct Case {
    SyncOutcome outcome;
    const char* flash;
  };
  for (const Case& sync :
       {Case{SyncOutcome::kFailed, "ABGLEICH?"}, Case{SyncOutcome::kLinesRescued, "GERETTET !"}}) {
    SCOPED_TRACE(sync.flash);
    MakeYearFile(1990);
    PutLine(31, 1, 1990, 1, "schon da", "1");
    auto& c = StartConsoleWithSnapshots({1990, 1, 31, 3});
    c.QueueKey(kEsc);
    c.QueueKey(kEsc);
    diary().SetSync([&] { return sync.outcome; });

    EXPECT_EQ(RunDiary(), 0);

    // One flash at the start and one at the exit, each as an error flash shows its message.
    for (int nth : {0, 1}) {
      const console::Surface* flash = ScreenAtPause(4000, nth);
      ASSERT_NE(flash, nullptr) << nth;
      EXPECT_EQ(StatusAt(*flash, kFlashX, static_cast<int>(std::string_view(sync.flash).size())),
                sync.flash)
          << nth;
    }
    EXPECT_EQ(ScreenAtPause(4000, 2), nullptr);
    // The diary went on offline with the file as it was.
    EXPECT_EQ(diary().Held().Line(31, 1).text.str(), "schon da");
    EXPECT_EQ(StoredText(31, 1, 1990, 1), "schon da");
  }
}

}  // namespace
}  // namespace diary::testing
