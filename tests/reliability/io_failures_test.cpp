// SPDX-License-Identifier: MIT
// Every file and printer call of a run made to fail, one at a time, through the whole diary: the
// flash it shows, that the run goes on to its normal end, the save block after a failed read,
// and that no byte of any YearFile changes beyond what was written before the fault.

#include <memory>
#include <string>
#include <vector>

#include "reliability_fixture.h"
#include "storage/faulty_file_system.h"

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
  const Bytes original_1990 = ReadYearFile(1990);
  const Bytes original_1991 = ReadYearFile(1991);
  storage::FaultyFileSystem counting(*files_);
  ASSERT_EQ(RunScenario(counting), 0);
  const Bytes clean = ReadYearFile(1990);
  const int clean_confirmations = CountTone(con().Tones(), {440, 100});
  ASSERT_EQ(CountErrorFlashes(con().Events()), 0);
  ASSERT_EQ(counting.Calls(Op::kOpen), 4);
  ASSERT_EQ(counting.Calls(Op::kSeek), 4);
  ASSERT_EQ(counting.Calls(Op::kRead), kJanuaryRecords + kFebruaryRecords);
  ASSERT_EQ(counting.Calls(Op::kWrite), kJanuaryRecords + kFebruaryRecords);
  ASSERT_EQ(counting.Calls(Op::kSync), 2);
  ASSERT_EQ(counting.Calls(Op::kClose), 4);
  ASSERT_EQ(counting.Calls(Op::kRename), 0);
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
    files.FailNth(op, n, op == Op::kRead ? console::kIoReadFailed : console::kIoDeviceError);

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
      case Op::kRename:
      case Op::kCreateNew:
      case Op::kLink:
      case Op::kRemove:
      case Op::kSyncFolder:
        break;
    }
    // A load that failed before its close blocks the save of that month; its close failing
    // does not (every record was read).
    const bool read_failed =
        (phase == Phase::kJanuaryLoad || phase == Phase::kFebruaryLoad) && op != Op::kClose;
    // A save of January that fails before its records are on the disk keeps the diary on
    // 31 January: the second edit lands on its line 2 and Esc Esc writes January whole, while
    // February is never read or written.
    const bool stayed_in_january = phase == Phase::kJanuarySave && op != Op::kClose;
    if (stayed_in_january) written = kJanuaryRecords;
    const int january_written = phase == Phase::kJanuaryLoad   ? (read_failed ? 0 : kJanuaryRecords)
                                : phase == Phase::kJanuarySave ? written
                                                               : kJanuaryRecords;
    const int february_written = stayed_in_january ? 0
                                 : phase == Phase::kFebruaryLoad
                                     ? (read_failed ? 0 : kFebruaryRecords)
                                 : phase == Phase::kFebruarySave ? written
                                                                 : kFebruaryRecords;
    Bytes expected_new = clean;
    if (stayed_in_january) {
      const auto second_edit = storage::FormRecord("X", "");
      const auto at =
          static_cast<std::size_t>(storage::RecordNumber(31, 1, 1990, 2)) * storage::kRecordSize;
      std::copy(second_edit.begin(), second_edit.end(),
                expected_new.begin() + static_cast<std::ptrdiff_t>(at));
    }

    // The flash, once, and the run went on to its normal end.
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(con().KeysLeft(), 0u);
    EXPECT_EQ(CountErrorFlashes(con().Events()), 1);
    EXPECT_EQ(FlashMessages(), std::vector<std::string>{"DATEI !!!"});
    // Missing: the failed call's own confirmation, and the day change's too when the month could
    // not be left; a failed read also blocks its month's save.
    EXPECT_EQ(CountTone(con().Tones(), {440, 100}), clean_confirmations -
                                                        (read_failed || stayed_in_january ? 2 : 1) -
                                                        (stayed_in_january ? 1 : 0));
    EXPECT_EQ(LastDateSet(con().Events()), 19900131);
    EXPECT_EQ(diary().book.load_failed, read_failed && phase == Phase::kFebruaryLoad);
    // Every load and every save not blocked opened the file.
    EXPECT_EQ(files.Calls(Op::kOpen), read_failed || stayed_in_january ? 3 : 4);

    // Nothing but the records written before the fault differs from the file before the run.
    const Bytes after = ReadYearFile(1990);
    ASSERT_EQ(after.size(), original_1990.size());
    for (int r = 0; r < static_cast<int>(after.size() / storage::kRecordSize); ++r) {
      const bool january = r < kJanuaryRecords;
      const bool february = r >= kJanuaryRecords && r < kJanuaryRecords + kFebruaryRecords;
      const bool rewritten =
          (january && r < january_written) || (february && r - kJanuaryRecords < february_written);
      if (!SameRecord(after, rewritten ? expected_new : original_1990, r)) {
        ASSERT_EQ(RecordOf(after, r), RecordOf(rewritten ? expected_new : original_1990, r))
            << "record " << r;
      }
    }
    ASSERT_EQ(ReadYearFile(1991), original_1991);
  }
}

INSTANTIATE_TEST_SUITE_P(LoadsAndSaves, IoFailureTest,
                         ::testing::Values(Op::kOpen, Op::kSeek, Op::kRead, Op::kWrite, Op::kSync,
                                           Op::kClose),
                         [](const ::testing::TestParamInfo<Op>& param) {
                           return std::string(OpName(param.param));
                         });

}  // namespace
}  // namespace diary::testing
