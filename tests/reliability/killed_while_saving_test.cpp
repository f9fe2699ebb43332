// SPDX-License-Identifier: MIT
// The diary killed (SIGKILL) in the middle of a save: a child process runs the whole diary on
// real files and is killed just before its k-th record write (or before the fsync); the parent
// then finds every record of the month either as it was or as the save meant it, the file the
// same size, and every record outside the month untouched; and the next start writes the line
// typed back from the journal, however far the save had gone.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "observing_file_system.h"
#include "reliability_fixture.h"

namespace diary::testing {
namespace {

constexpr int kJanuaryRecords = 434;

class KilledWhileSavingTest : public ReliabilityTest {
 protected:
  void MakeFiles() {
    MakeYearFile(1990);
    PutLine(31, 1, 1990, 1, "Alt", "5");
    PutLine(1, 2, 1990, 1, "Februar", "2");
  }
  // Start on 31 January, edit line 1, End into February (the save of January), Esc Esc.
  void QueueScenario() {
    TypeLine("Neu");
    Extended(kEnd);
    con().QueueKey(kEsc);
    con().QueueKey(kEsc);
  }
  // Runs the scenario in a child that kills itself before write `kill_at_write` (or before the
  // first fsync when it is 0); returns the child's wait status.
  int RunChildKilledAt(int kill_at_write) {
    const pid_t child = ::fork();
    if (child == 0) {
      ObservingFileSystem::Hooks hooks;
      hooks.before_write = [kill_at_write](int n) {
        if (n == kill_at_write) ::raise(SIGKILL);
      };
      hooks.before_sync = [kill_at_write] {
        if (kill_at_write == 0) ::raise(SIGKILL);
      };
      ObservingFileSystem files(*files_, hooks);
      UseFileSystem(files);
      StartConsole(Date(31, 1, 1990));
      QueueScenario();
      RunDiary();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }
};

TEST_F(KilledWhileSavingTest, EveryRecordIsOldOrNewAndNothingElseChanges) {
  MakeFiles();
  const Bytes original = FileBytes(1990);
  StartConsole(Date(31, 1, 1990));
  QueueScenario();
  ASSERT_EQ(RunDiary(), 0);
  const Bytes saved = FileBytes(1990);
  for (int r = 0; r < kJanuaryRecords; ++r) {
    ASSERT_FALSE(SameRecord(saved, original, r)) << r;  // so old and new can be told apart
  }

  // k = 1 .. 434 kills before the k-th write of January's save, 435 before February's first;
  // 0 kills before January's fsync, after all of its writes.
  for (int k = 0; k <= kJanuaryRecords + 1; ++k) {
    SCOPED_TRACE("killed before write " + std::to_string(k));
    WriteYearFile(1990, original);
    const int status = RunChildKilledAt(k);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    const Bytes after = FileBytes(1990);
    ASSERT_EQ(after.size(), original.size());
    // Records are written in file order: those before the k-th are new, the rest old.
    const int written = k == 0 ? kJanuaryRecords : std::min(k - 1, kJanuaryRecords);
    for (int r = 0; r < static_cast<int>(after.size() / storage::kRecordSize); ++r) {
      const bool is_new = SameRecord(after, saved, r) && r < kJanuaryRecords;
      const bool is_old = SameRecord(after, original, r);
      ASSERT_TRUE(is_old || is_new) << "record " << r;
      if (r < kJanuaryRecords) {
        ASSERT_EQ(is_new, r < written) << "record " << r;
      } else {
        ASSERT_TRUE(is_old) << "record " << r;
      }
    }

    // The line was in the journal before the save began, and left it only once January was
    // written whole: the next start puts it in the file.
    ASSERT_EQ(std::filesystem::exists(JournalPath()), k <= kJanuaryRecords);
    StartConsole(Date(31, 1, 1990));
    ASSERT_EQ(RunDiary(), 0);
    const int line = storage::RecordNumber(31, 1, 1990, 1);
    ASSERT_TRUE(SameRecord(FileBytes(1990), saved, line));
    ASSERT_EQ(reports_.size(), written > line ? 0u : 1u);
    ASSERT_FALSE(std::filesystem::exists(JournalPath()));
  }
}

}  // namespace
}  // namespace diary::testing
