// SPDX-License-Identifier: MIT
// Every file call of a run made to fail, one at a time, through the whole diary: the flash it
// shows, that the run goes on to its end, the save block after a failed read, that no byte of
// any YearFile changes beyond what was written before the fault and what the journal wrote
// back, and that the exit code says whether every line reached its YearFile.

#include <memory>
#include <string>
#include <vector>

#include "reliability_fixture.h"
#include "tests/support/faulty_file_system.h"

namespace diary::testing {
namespace {

using Op = storage::FaultyFileSystem::Operation;

constexpr int kJanuaryRecords = 434;
constexpr int kFebruaryRecords = 392;

// The four file phases of the run below, in order.
enum class Phase { kJanuaryLoad, kJanuarySave, kFebruaryLoad, kFebruarySave };

const char* OpName(Op op) {
  switch (op) {
    case Op::kOpen:
      return "open";
    case Op::kSeek:
      return "seek";
    case Op::kRead:
      return "read";
    case Op::kWrite:
      return "write";
    case Op::kSync:
      return "sync";
    case Op::kClose:
      return "close";
    case Op::kRename:
      return "rename";
    case Op::kCreateNew:
      return "exclusive create";
    case Op::kLink:
      return "link";
    case Op::kRemove:
      return "remove";
    case Op::kSyncFolder:
      return "folder sync";
    case Op::kAllocate:
      return "allocate";
  }
  return "?";
}

class IoFailureTest : public ReliabilityTest, public ::testing::WithParamInterface<Op> {
 protected:
  // Given 1990 with lines in January, February and March and a 1991 file beside it.
  void MakeFiles() {
    MakeYearFile(1990);
    PutLine(31, 1, 1990, 1, "Alt", "5");
    PutLine(1, 2, 1990, 2, "Feb", "7");
    PutLine(15, 3, 1990, 1, "Maerz", "1");
    MakeYearFile(1991);
    PutLine(1, 1, 1991, 1, "Neujahr", "");
  }

  // One run: start on 31 January 1990 (load January), edit line 1, End into February (save
  // January, load February), edit line 1 there, Esc Esc (save February). Returns the exit code.
  int RunScenario(storage::FaultyFileSystem& files) {
    UseFileSystem(files);
    StartConsoleWithSnapshots(Date(31, 1, 1990));
    TypeLine("Neu");
    Extended(kEnd);
    TypeLine("X");
    con().QueueKey(kEsc);
    con().QueueKey(kEsc);
    return RunDiary();
  }
};

TEST_P(IoFailureTest, EveryCallOfTheKindFailsOnItsOwn) {
  // The run without faults gives the new contents and how many calls of each kind it makes.
  MakeFiles();
  const Bytes original_1990 = FileBytes(1990);
  const Bytes original_1991 = FileBytes(1991);
  storage::FaultyFileSystem counting(*files_);
  ASSERT_EQ(RunScenario(counting), 0);
  const Bytes clean = FileBytes(1990);
  const int clean_confirmations = CountTone(con().Tones(), {440, 100});
  ASSERT_EQ(CountErrorFlashes(con().Events()), 0);
  ASSERT_EQ(counting.Calls(Op::kOpen), 4);
  ASSERT_EQ(counting.Calls(Op::kSeek), 4);
  ASSERT_EQ(counting.Calls(Op::kRead), kJanuaryRecords + kFebruaryRecords);
  ASSERT_EQ(counting.Calls(Op::kWrite), kJanuaryRecords + kFebruaryRecords);
  ASSERT_EQ(counting.Calls(Op::kSync), 2);
  ASSERT_EQ(counting.Calls(Op::kClose), 4);
  ASSERT_EQ(counting.Calls(Op::kRename), 0);
  ASSERT_EQ(counting.Calls(Op::kAllocate), 2);
  // The edits and the separators of the empty lines make every record of both months new, but
  // the untouched February line, which is written back as it was.
  const int unchanged = storage::RecordNumber(1, 2, 1990, 2);
  for (int r = 0; r < kJanuaryRecords + kFebruaryRecords; ++r) {
    if (r != unchanged) {
      ASSERT_NE(RecordOf(clean, r), RecordOf(original_1990, r)) << r;
    }
  }

  const Op op = GetParam();
  const int count = counting.Calls(op);
  for (int n = 1; n <= count; ++n) {
    SCOPED_TRACE(std::string(OpName(op)) + " #" + std::to_string(n));
    WriteYearFile(1990, original_1990);
    WriteYearFile(1991, original_1991);
    storage::FaultyFileSystem files(*files_);
    files.FailNth(op, n,
                  op == Op::kRead ? basics::IoResult::kReadFailed : basics::IoResult::kDeviceError);

    const int exit_code = RunScenario(files);

    Phase phase = Phase::kJanuaryLoad;
    int written = 0;  // records of the failing save that reached the file
    switch (op) {
      case Op::kOpen:
      case Op::kSeek:
      case Op::kClose:
        phase = static_cast<Phase>(n - 1);
        written = op == Op::kClose ? (n == 2 ? kJanuaryRecords : kFebruaryRecords) : 0;
        break;
      case Op::kRead:
        phase = n <= kJanuaryRecords ? Phase::kJanuaryLoad : Phase::kFebruaryLoad;
        break;
      case Op::kWrite:
        phase = n <= kJanuaryRecords ? Phase::kJanuarySave : Phase::kFebruarySave;
        written = n <= kJanuaryRecords ? n - 1 : n - 1 - kJanuaryRecords;
        break;
      case Op::kSync:
        phase = n == 1 ? Phase::kJanuarySave : Phase::kFebruarySave;
        written = n == 1 ? kJanuaryRecords : kFebruaryRecords;
        break;
      case Op::kAllocate:
        phase = n == 1 ? Phase::kJanuarySave : Phase::kFebruarySave;
        break;
      case Op::kRename:
      case Op::kCreateNew:
      case Op::kLink:
      case Op::kRemove:
      case Op::kSyncFolder:
        break;
    }
    // A load that failed before its close blocks the save of that month; its close failing
    // does not (every record was read). A save whose records are not all on the disk fails.
    const bool read_failed =
        (phase == Phase::kJanuaryLoad || phase == Phase::kFebruaryLoad) && op != Op::kClose;
    const bool save_failed =
        (phase == Phase::kJanuarySave || phase == Phase::kFebruarySave) && op != Op::kClose;
    const int january_written = phase == Phase::kJanuaryLoad   ? (read_failed ? 0 : kJanuaryRecords)
                                : phase == Phase::kJanuarySave ? written
                                                               : kJanuaryRecords;
    const int february_written = phase == Phase::kFebruaryLoad
                                     ? (read_failed ? 0 : kFebruaryRecords)
                                 : phase == Phase::kFebruarySave ? written
                                                                 : kFebruaryRecords;
    // The January line a failed January save left in the journal is written back by the
    // February save. A line typed into a month that could not be read was never saved: it ends
    // in the rescue file (January, at the February save) or stays in the journal (February).
    const bool january_line_written_back = phase == Phase::kJanuarySave && save_failed;
    const bool rescued = phase == Phase::kJanuaryLoad && read_failed;
    const bool line_not_in_file = (phase == Phase::kFebruaryLoad && read_failed) ||
                                  (phase == Phase::kFebruarySave && save_failed);

    // The flash, once, and the run went on to its end; its code tells whether a line is
    // still not in its YearFile.
    EXPECT_EQ(exit_code, line_not_in_file ? 1 : 0);
    EXPECT_EQ(con().KeysLeft(), 0u);
    EXPECT_EQ(CountErrorFlashes(con().Events()), 1);
    EXPECT_EQ(FlashMessages(), std::vector<std::string>{"DATEI !!!"});
    // Missing: the failed call's own confirmation; a failed read also blocks its month's save.
    EXPECT_EQ(CountTone(con().Tones(), {440, 100}), clean_confirmations - (read_failed ? 2 : 1));
    EXPECT_EQ(LastDateSet(con().Events()), 19900131);
    EXPECT_EQ(diary().book.load_failed, read_failed && phase == Phase::kFebruaryLoad);
    // Every load and every save not blocked opened the file, and writing back from the journal
    // once more.
    EXPECT_EQ(files.Calls(Op::kOpen),
              4 - (read_failed ? 1 : 0) + (january_line_written_back || rescued ? 1 : 0));
    EXPECT_EQ(std::filesystem::exists(RescuePath()), rescued);
    // Said on standard error: a line written back (unless the failed save had written its
    // record already), rescued, or not in its file at the end.
    const bool written_back =
        january_line_written_back && january_written <= storage::RecordNumber(31, 1, 1990, 1);
    EXPECT_EQ(reports_.size(), (written_back || rescued || line_not_in_file) ? 1u : 0u);

    // Nothing but the records written before the fault, and what the journal wrote back,
    // differs from the file before the run.
    const Bytes after = FileBytes(1990);
    ASSERT_EQ(after.size(), original_1990.size());
    const int january_line = storage::RecordNumber(31, 1, 1990, 1);
    for (int r = 0; r < static_cast<int>(after.size() / storage::kRecordSize); ++r) {
      const bool january = r < kJanuaryRecords;
      const bool february = r >= kJanuaryRecords && r < kJanuaryRecords + kFebruaryRecords;
      const bool rewritten = (january && r < january_written) ||
                             (february && r - kJanuaryRecords < february_written) ||
                             (january_line_written_back && r == january_line);
      if (!SameRecord(after, rewritten ? clean : original_1990, r)) {
        ASSERT_EQ(RecordOf(after, r), RecordOf(rewritten ? clean : original_1990, r))
            << "record " << r;
      }
    }
    ASSERT_EQ(FileBytes(1991), original_1991);
    // The journal keeps exactly the lines that are not in the file.
    EXPECT_EQ(std::filesystem::exists(JournalPath()), line_not_in_file);
    std::filesystem::remove(RescuePath());
    std::filesystem::remove(JournalPath());
  }
}

INSTANTIATE_TEST_SUITE_P(LoadsAndSaves, IoFailureTest,
                         ::testing::Values(Op::kOpen, Op::kSeek, Op::kRead, Op::kWrite, Op::kSync,
                                           Op::kClose, Op::kAllocate),
                         [](const ::testing::TestParamInfo<Op>& param) {
                           return std::string(OpName(param.param));
                         });

}  // namespace
}  // namespace diary::testing
