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

// A written count of kUpToTheFault: the records the failing save wrote before the write that
// failed (call n - 1 of January's save, n - 1 - 434 of February's). kPastTheFault: the same in
// February after its untouched second record, which a save does not write: n - 434.
constexpr int kUpToTheFault = -1;
constexpr int kPastTheFault = -2;
constexpr int kJan = kJanuaryRecords;
constexpr int kFeb = kFebruaryRecords;

// What the run below does when calls `first` .. `last` of `op` fail, each in a run of its own.
// The run makes four file phases in order: January's load, January's save, February's load,
// February's save; a save reads its month as the file holds it now before it writes what
// differs. A load that fails before its close blocks the save of its month (the diary
// will not write over what it could not read); a failing close does not, every record having
// been read or written by then. A January line that a failed save left in the journal is
// written back by February's save; a line typed into a month that could not be read ends in the
// rescue file (January's, at February's save) or stays in the journal (February's).
struct Outcome {
  Op op;
  int first, last;
  int january_written;   // records of January the run rewrote
  int february_written;  // records of February the run rewrote
  bool january_line_written_back;
  bool rescued;
  int exit_code;              // 1: a line is still not in its YearFile, and the journal keeps it
  int confirmations_missing;  // the failed call's own; a failed load's month save's too
  bool load_failed;           // the month held at the end could not be read
  int opens;                  // every load and save not blocked, and a journal write-back
  int reports;                // on standard error: a line written back, rescued or not in its file
  const char* where;
};

// clang-format off
const Outcome kOutcomes[] = {
  // op           calls      written        back   rescued exit missing load_failed opens reports
  {Op::kOpen,     1,   1,    0,    kFeb,    false, true,   0,   2,      false,      4,    1, "January's load"},
  {Op::kOpen,     2,   2,    0,    kFeb,    true,  false,  0,   1,      false,      5,    1, "January's save"},
  {Op::kOpen,     3,   3,    kJan, 0,       false, false,  1,   2,      true,       3,    1, "February's load"},
  {Op::kOpen,     4,   4,    kJan, 0,       false, false,  1,   1,      false,      4,    1, "February's save"},
  {Op::kSeek,     1,   1,    0,    kFeb,    false, true,   0,   2,      false,      4,    1, "January's load"},
  {Op::kSeek,     2,   3,    0,    kFeb,    true,  false,  0,   1,      false,      5,    1, "January's save, read or write"},
  {Op::kSeek,     4,   4,    kJan, 0,       false, false,  1,   2,      true,       3,    1, "February's load"},
  {Op::kSeek,     5,   6,    kJan, 0,       false, false,  1,   1,      false,      4,    1, "February's save, read or first write"},
  {Op::kSeek,     7,   7,    kJan, 1,       false, false,  1,   1,      false,      4,    1, "February's save, after its untouched line"},
  {Op::kRead,     1,   434,  0,    kFeb,    false, true,   0,   2,      false,      4,    1, "January's load"},
  {Op::kRead,     435, 868,  0,    kFeb,    true,  false,  0,   1,      false,      5,    1, "January's save"},
  {Op::kRead,     869, 1260, kJan, 0,       false, false,  1,   2,      true,       3,    1, "February's load"},
  {Op::kRead,     1261, 1652, kJan, 0,      false, false,  1,   1,      false,      4,    1, "February's save"},
  // Written back, and said, unless the failed save had written the January line's record.
  {Op::kWrite,    1,   421,  kUpToTheFault, kFeb, true, false, 0, 1,  false,      5,    1, "January's save, up to the line"},
  {Op::kWrite,    422, 434,  kUpToTheFault, kFeb, true, false, 0, 1,  false,      5,    0, "January's save, after the line"},
  {Op::kWrite,    435, 435,  kJan, kUpToTheFault, false, false, 1, 1, false,      4,    1, "February's save, first record"},
  {Op::kWrite,    436, 825,  kJan, kPastTheFault, false, false, 1, 1, false,      4,    1, "February's save"},
  {Op::kSync,     1,   1,    kJan, kFeb,    true,  false,  0,   1,      false,      5,    0, "January's save"},
  {Op::kSync,     2,   2,    kJan, kFeb,    false, false,  1,   1,      false,      4,    1, "February's save"},
  {Op::kClose,    1,   4,    kJan, kFeb,    false, false,  0,   1,      false,      4,    0, "any load or save"},
  {Op::kAllocate, 1,   1,    0,    kFeb,    true,  false,  0,   1,      false,      5,    1, "January's save"},
  {Op::kAllocate, 2,   2,    kJan, 0,       false, false,  1,   1,      false,      4,    1, "February's save"},
};
// clang-format on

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
  // A save seeks to read and to write, and again past February's untouched line.
  ASSERT_EQ(counting.Calls(Op::kSeek), 7);
  ASSERT_EQ(counting.Calls(Op::kRead), 2 * (kJanuaryRecords + kFebruaryRecords));
  ASSERT_EQ(counting.Calls(Op::kWrite), kJanuaryRecords + kFebruaryRecords - 1);
  ASSERT_EQ(counting.Calls(Op::kSync), 2);
  ASSERT_EQ(counting.Calls(Op::kClose), 4);
  ASSERT_EQ(counting.Calls(Op::kRename), 0);
  ASSERT_EQ(counting.Calls(Op::kAllocate), 2);
  // The edits and the separators of the empty lines make every record of both months new, but
  // the untouched February line, which is not written.
  const int unchanged = storage::RecordNumber(1, 2, 1990, 2);
  for (int r = 0; r < kJanuaryRecords + kFebruaryRecords; ++r) {
    if (r != unchanged) {
      ASSERT_NE(RecordOf(clean, r), RecordOf(original_1990, r)) << r;
    }
  }

  const Op op = GetParam();
  const int count = counting.Calls(op);
  // The table has one outcome for every call of the kind the run makes.
  int covered = 0;
  for (const Outcome& o : kOutcomes) {
    if (o.op != op) continue;
    ASSERT_EQ(o.first, covered + 1) << o.where;
    covered = o.last;
  }
  ASSERT_EQ(covered, count);
  for (int n = 1; n <= count; ++n) {
    SCOPED_TRACE(std::string(storage::OperationName(op)) + " #" + std::to_string(n));
    WriteYearFile(1990, original_1990);
    WriteYearFile(1991, original_1991);
    storage::FaultyFileSystem files(*files_);
    files.FailNth(op, n,
                  op == Op::kRead ? basics::IoResult::kReadFailed : basics::IoResult::kDeviceError);

    const int exit_code = RunScenario(files);

    const Outcome* outcome = nullptr;
    for (const Outcome& o : kOutcomes) {
      if (o.op == op && n >= o.first && n <= o.last) outcome = &o;
    }
    ASSERT_NE(outcome, nullptr);
    SCOPED_TRACE(outcome->where);
    const int january_written =
        outcome->january_written == kUpToTheFault ? n - 1 : outcome->january_written;
    const int february_written =
        outcome->february_written == kUpToTheFault   ? n - 1 - kJanuaryRecords
        : outcome->february_written == kPastTheFault ? n - kJanuaryRecords
                                                     : outcome->february_written;
    const bool january_line_written_back = outcome->january_line_written_back;

    // The flash, once, and the run went on to its end; its code tells whether a line is
    // still not in its YearFile.
    EXPECT_EQ(exit_code, outcome->exit_code);
    EXPECT_EQ(con().KeysLeft(), 0u);
    EXPECT_EQ(CountErrorFlashes(con().Events()), 1);
    EXPECT_EQ(FlashMessages(), std::vector<std::string>{"DATEI !!!"});
    EXPECT_EQ(CountTone(con().Tones(), {440, 100}),
              clean_confirmations - outcome->confirmations_missing);
    EXPECT_EQ(LastDateSet(con().Events()), 19900131);
    EXPECT_EQ(diary().Held().LoadFailed(), outcome->load_failed);
    EXPECT_EQ(files.Calls(Op::kOpen), outcome->opens);
    EXPECT_EQ(std::filesystem::exists(RescuePath()), outcome->rescued);
    EXPECT_EQ(reports_.size(), static_cast<std::size_t>(outcome->reports));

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
    EXPECT_EQ(std::filesystem::exists(JournalPath()), outcome->exit_code == 1);
    std::filesystem::remove(RescuePath());
    std::filesystem::remove(JournalPath());
  }
}

INSTANTIATE_TEST_SUITE_P(LoadsAndSaves, IoFailureTest,
                         ::testing::Values(Op::kOpen, Op::kSeek, Op::kRead, Op::kWrite, Op::kSync,
                                           Op::kClose, Op::kAllocate),
                         [](const ::testing::TestParamInfo<Op>& param) {
                           return std::string(storage::OperationName(param.param));
                         });

}  // namespace
}  // namespace diary::testing
