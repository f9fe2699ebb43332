// SPDX-License-Identifier: MIT
// The line merge of two year file versions: a table of the cases of both forms over two days,
// the size and tail rules of whole files, and a random check that no line is ever dropped and
// that the symmetric form gives the same bytes whichever version is ours.

#include "storage/line_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "storage/journal.h"
#include "storage/journal_files.h"
#include "tests/support/file_contents.h"
#include "tests/support/temporary_folder.h"

namespace storage {
namespace {

// Lines by their place in a span (0-based); every other line is the generator's empty record.
using Lines = std::map<std::size_t, std::string>;

// Fourteen lines make a day, so places 0 to 13 are the first day and 14 to 27 the second. Two days
// are the least that can show a displaced line staying within its own day.
constexpr std::size_t kTwoDays = 2 * kLinesPerDay;

// Places missing from `lines` stay `EmptyRecord()`, while a place given as "" gets `FormRecord("",
// "")`, which is just as empty but has other bytes. Each place must lie below `count`, as nothing
// checks it.
std::vector<LineRecord> Records(const Lines& lines, std::size_t count = kTwoDays) {
  std::vector<LineRecord> records(count, EmptyRecord());
  for (const auto& [at, text] : lines) records[at] = FormRecord(text, "");
  return records;
}

// Every line of the day `day` (0-based) in use: "d<day>l<line>".
Lines FullDay(std::size_t day) {
  Lines lines;
  // For day 1 this fills places 14 to 27 with "d1l0" to "d1l13", so each text is unique and a line
  // that strays shows where it came from.
  for (std::size_t i = 0; i < kLinesPerDay; ++i)
    lines[day * kLinesPerDay + i] = "d" + std::to_string(day) + "l" + std::to_string(i);
  return lines;
}
// Entries of `more` win over those of `lines`. Giving a place of a full day the text "" therefore
// frees exactly that line.
Lines With(Lines lines, const Lines& more) {
  for (const auto& [at, text] : more) lines[at] = text;
  return lines;
}

// Gives the lines in use as one string, such as "0:O 1:B ", so that a failed comparison is
// readable. Empty lines are left out, so two results that differ only in the bytes of empty
// records compare equal. Amounts are left out too.
std::string Describe(const std::vector<LineRecord>& records) {
  std::string out;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (IsEmptyLine(records[i])) continue;
    out += std::to_string(i) + ":" + std::string(SplitRecord(records[i]).text.view()) + " ";
  }
  return out;
}

// A line counts as changed when it differs from `base`. Changes of one side alone are taken as
// they are; where both sides changed a line differently, ours keeps the place and theirs looks for
// an empty line on the same day.
TEST(LineMerge, ThreeWayCases) {
  struct Case {
    const char* name;
    Lines base, ours, theirs, result;
    std::vector<std::uint32_t> changed;  // relative to the span's first record
    int moved;
    std::vector<std::uint32_t> unplaced;
  };
  // `changed` lists the places where the result differs from ours, not from the base, so a case in
  // which only ours changed expects none. In the conflict with a free line, place 0 keeps "O" and
  // is not listed; 2 receives "N" and 3 the displaced "T", which gives {2, 3} and one move.
  const std::vector<Case> cases = {
      {"only theirs changed",
       {{0, "A"}},
       {{0, "A"}},
       {{0, "B"}, {20, "C"}},
       {{0, "B"}, {20, "C"}},
       {0, 20},
       0,
       {}},
      {"only ours changed", {{0, "A"}}, {{0, "X"}}, {{0, "A"}}, {{0, "X"}}, {}, 0, {}},
      {"both the same", {}, {{3, "S"}}, {{3, "S"}}, {{3, "S"}}, {}, 0, {}},
      {"theirs emptied a line ours kept", {{0, "A"}}, {{0, "A"}}, {}, {}, {0}, 0, {}},
      // The line theirs filled (2) is taken before the conflict looks for a free one.
      {"conflict with a free line",
       {{0, "A"}, {1, "B"}},
       {{0, "O"}, {1, "B"}},
       {{0, "T"}, {1, "B"}, {2, "N"}},
       {{0, "O"}, {1, "B"}, {2, "N"}, {3, "T"}},
       {2, 3},
       1,
       {}},
      {"conflict on a full day: the next day is not its day",
       With(FullDay(0), {{5, "A"}}),
       With(FullDay(0), {{5, "O"}}),
       With(FullDay(0), {{5, "T"}}),
       With(FullDay(0), {{5, "O"}}),
       {},
       0,
       {5}},
      {"a day filled by the merge is full",
       With(FullDay(0), {{5, "A"}, {13, ""}}),
       With(FullDay(0), {{5, "O"}, {13, ""}}),
       With(FullDay(0), {{5, "T"}}),
       With(FullDay(0), {{5, "O"}}),
       {13},
       0,
       {5}},
      {"ours emptied, theirs changed: theirs takes the line",
       {{7, "A"}},
       {},
       {{7, "T"}},
       {{7, "T"}},
       {7},
       0,
       {}},
      {"ours changed, theirs emptied: ours stays",
       {{7, "A"}},
       {{7, "O"}},
       {},
       {{7, "O"}},
       {},
       0,
       {}},
      {"a line its day holds already is not placed again",
       {{0, "A"}},
       {{0, "O"}, {4, "T"}},
       {{0, "T"}},
       {{0, "O"}, {4, "T"}},
       {},
       0,
       {}},
      {"two conflicts fill the free lines in record order",
       {{14, "A"}, {15, "B"}},
       {{14, "O1"}, {15, "O2"}},
       {{14, "T1"}, {15, "T2"}},
       {{14, "O1"}, {15, "O2"}, {16, "T1"}, {17, "T2"}},
       {16, 17},
       2,
       {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The span starts at February's first record, so record numbers are the file's.
    constexpr std::uint32_t kFirst = 434;
    const auto base = Records(test.base);
    const auto theirs = Records(test.theirs);
    // Not const, because the merge writes its result into ours. The base and theirs are only read,
    // so theirs can still be compared with the report below.
    auto ours = Records(test.ours);
    const MergeReport report = MergeThreeWay(base, ours, theirs, kFirst);
    EXPECT_EQ(Describe(ours), Describe(Records(test.result)));
    std::vector<std::uint32_t> changed;
    // The report counts from the start of the file and the table from the start of the span:
    // record 436 is place 2.
    for (std::uint32_t r : report.changed) changed.push_back(r - kFirst);
    EXPECT_EQ(changed, test.changed);
    EXPECT_EQ(report.moved, test.moved);
    std::vector<std::uint32_t> unplaced;
    for (const UnplacedLine& line : report.unplaced) {
      unplaced.push_back(line.record - kFirst);
      // An unplaced line is reported under the record it had in theirs, with all its bytes, so it
      // can be rescued without looking at theirs again.
      EXPECT_EQ(line.bytes, theirs[line.record - kFirst]);
    }
    EXPECT_EQ(unplaced, test.unplaced);
    // A moved line does not make a merge unclean; only a line that found no place does.
    EXPECT_EQ(report.Clean(), test.unplaced.empty());
  }
}

// With no base to tell who changed a line, the choice must depend on the bytes alone. Otherwise
// two machines merging the same pair, each with its own version as ours, would end up with
// different files.
TEST(LineMerge, SymmetricCasesGiveTheSameBytesWithTheVersionsSwapped) {
  struct Case {
    const char* name;
    Lines a, b, result;
    int moved;
    std::vector<std::uint32_t> unplaced;
  };
  // No changed places are listed here because they depend on which version is ours: with "A" at 0
  // and "C" at 20, one side gains place 20 and the other place 0. The number of moves is the same
  // both ways.
  const std::vector<Case> cases = {
      {"equal", {{0, "A"}}, {{0, "A"}}, {{0, "A"}}, 0, {}},
      {"one empty takes the other", {{0, "A"}}, {{20, "C"}}, {{0, "A"}, {20, "C"}}, 0, {}},
      {"both different: the first in byte order stays",
       {{0, "Zebra"}},
       {{0, "Affe"}},
       {{0, "Affe"}, {1, "Zebra"}},
       1,
       {}},
      {"both different on a full day",
       With(FullDay(1), {{20, "x"}}),
       With(FullDay(1), {{20, "y"}}),
       With(FullDay(1), {{20, "x"}}),
       0,
       {20}},
      {"lines filled from the other side count as filled",
       {{0, "B"}},
       {{0, "A"}, {1, "C"}},
       {{0, "A"}, {1, "C"}, {2, "B"}},
       1,
       {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Both versions are built twice, since each merge overwrites its first argument and the second
    // merge still needs the untouched originals.
    auto ab = Records(test.a);
    auto ba = Records(test.b);
    const auto b = Records(test.b);
    const auto a = Records(test.a);
    const MergeReport one = MergeSymmetric(ab, b, 0);
    const MergeReport two = MergeSymmetric(ba, a, 0);
    EXPECT_EQ(Describe(ab), Describe(Records(test.result)));
    // Compares whole records, so unlike the comparison of descriptions it also covers amounts and
    // the bytes of empty lines.
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(one.moved, test.moved);
    EXPECT_EQ(two.moved, test.moved);
    std::vector<std::uint32_t> unplaced;
    for (const UnplacedLine& line : one.unplaced) unplaced.push_back(line.record);
    EXPECT_EQ(unplaced, test.unplaced);
    EXPECT_EQ(one.unplaced.size(), two.unplaced.size());
  }
}

TEST(LineMerge, EmptyMeansNeitherTextNorAmountAsTheDiaryReadsIt) {
  LineRecord separator_only = FormRecord("", "");
  LineRecord amount_without_separator{};
  // The first byte is the length of the line string. These two characters lie within it and no
  // separator follows, yet the line counts as in use.
  amount_without_separator[0] = 2;
  amount_without_separator[1] = '1';
  amount_without_separator[2] = '2';
  LineRecord blank_length{};
  blank_length[0] = 0;
  blank_length[5] = 'x';  // bytes after the line string are not read
  EXPECT_TRUE(IsEmptyLine(EmptyRecord()));
  EXPECT_TRUE(IsEmptyLine(separator_only));
  EXPECT_TRUE(IsEmptyLine(blank_length));
  EXPECT_FALSE(IsEmptyLine(amount_without_separator));
  EXPECT_FALSE(IsEmptyLine(FormRecord("", "5")));
  // A single space is text, so such a line is in use and must not be overwritten as if it were
  // free.
  EXPECT_FALSE(IsEmptyLine(FormRecord(" ", "")));

  // Two empty records of different bytes: both forms leave ours' bytes when theirs did not
  // change, and the symmetric form picks the same one either way.
  std::vector<LineRecord> x = {separator_only};
  std::vector<LineRecord> y = {EmptyRecord()};
  // Copies from before the merges: the first call overwrites `x`, and the second would otherwise
  // be given a merged version instead of the original.
  const std::vector<LineRecord> x0 = x, y0 = y;
  MergeSymmetric(x, y0, 0);
  MergeSymmetric(y, x0, 0);
  EXPECT_EQ(x, y);
  EXPECT_EQ(x[0], EmptyRecord());
}

// Records follow each other without header or gaps, so record n starts at byte n * `kRecordSize`.
std::vector<std::uint8_t> FileOf(const std::vector<LineRecord>& records) {
  std::vector<std::uint8_t> bytes;
  for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  return bytes;
}

TEST(LineMerge, WholeFilesKeepOursSizeAndDropNothing) {
  // Records other sides did not change keep their bytes, even odd ones after the line string.
  LineRecord odd = FormRecord("alt", "");
  // Byte 60 lies far behind the string "alt". A merge that rebuilt records from text and amount
  // would lose it.
  odd[60] = 0xAB;
  const auto base = FileOf({odd, FormRecord("b1", ""), EmptyRecord()});

  {
    SCOPED_TRACE("theirs shorter: what it lacks it did not change");
    auto ours = FileOf({odd, FormRecord("o1", ""), FormRecord("o2", "")});
    const auto theirs = FileOf({odd});
    // Taken before the merge, which works in place. Both "o1" and "o2" must survive although
    // theirs ends after the first record.
    const auto expected = ours;
    const MergeReport report = MergeYearFilesThreeWay(base, ours, theirs);
    EXPECT_EQ(ours, expected);
    EXPECT_TRUE(report.changed.empty());
    EXPECT_TRUE(report.Clean());
  }
  {
    SCOPED_TRACE("theirs longer: its lines beyond ours are reported, ours keeps its size");
    auto ours = FileOf({odd, FormRecord("b1", "")});
    auto theirs = FileOf({odd, FormRecord("b1", ""), FormRecord("neu", "7")});
    // A partial last record of theirs counts as its bytes followed by zeros.
    const LineRecord tail = FormRecord("halb", "");
    // Eight bytes hold the length byte and all four letters of "halb", so the text can still be
    // read from the cut record.
    theirs.insert(theirs.end(), tail.begin(), tail.begin() + 8);
    const MergeReport report = MergeYearFilesThreeWay(base, ours, theirs);
    // The day has more than two lines, but ours has no records for them. The merge does not grow
    // the file to make room, so "neu" and "halb" are both reported.
    EXPECT_EQ(ours.size(), 2 * kRecordSize);
    ASSERT_EQ(report.unplaced.size(), 2U);
    EXPECT_EQ(report.unplaced[0].record, 2U);
    EXPECT_EQ(report.unplaced[0].bytes, FormRecord("neu", "7"));
    EXPECT_EQ(report.unplaced[1].record, 3U);
    // Only the text is compared, because the bytes after the first eight come from the padding and
    // not from `FormRecord`.
    EXPECT_EQ(SplitRecord(report.unplaced[1].bytes).text.view(), "halb");
  }
  {
    SCOPED_TRACE("a partial last record of ours keeps its bytes");
    auto ours = FileOf({FormRecord("o", "")});
    // One byte begins a second record in ours. It is no free line for "t", which is reported
    // instead.
    ours.push_back(3);
    const auto theirs = FileOf({FormRecord("o", ""), FormRecord("t", "")});
    auto swapped = ours;
    const MergeReport merged = MergeYearFilesSymmetric(swapped, theirs);
    EXPECT_EQ(swapped, ours);
    EXPECT_TRUE(merged.changed.empty());
    ASSERT_EQ(merged.unplaced.size(), 1U);
    EXPECT_EQ(merged.unplaced[0].bytes, FormRecord("t", ""));
  }
}

// Whether every line in use of `version` is in its day of `result` or among `unplaced`.
bool KeepsEveryLine(const std::vector<LineRecord>& version, const std::vector<LineRecord>& result,
                    const std::vector<UnplacedLine>& unplaced) {
  for (std::size_t i = 0; i < version.size(); ++i) {
    if (IsEmptyLine(version[i])) continue;
    // Integer division rounds down to the first record of the day: 20 / 14 * 14 is 14.
    const std::size_t day = i / kLinesPerDay * kLinesPerDay;
    const auto first = result.begin() + static_cast<std::ptrdiff_t>(day);
    const auto last =
        result.begin() + static_cast<std::ptrdiff_t>(std::min(result.size(), day + kLinesPerDay));
    // Any place on the day will do, as the merge may move a line. Equal lines are not counted, so
    // one copy in the result vouches for several in the version, matching the rule that a line
    // already held is not placed again.
    if (std::find(first, last, version[i]) != last) continue;
    // A line missing from its day must be reported with its own record number and the same bytes;
    // equal bytes under another number do not count.
    const bool rescued = std::any_of(unplaced.begin(), unplaced.end(), [&](const UnplacedLine& u) {
      return u.record == i && u.bytes == version[i];
    });
    if (!rescued) return false;
  }
  return true;
}

TEST(LineMerge, RandomVersionsLoseNoLineAndMergeTheSameBothWays) {
  // The fixed seed gives the same versions on each run, so a failing round can be repeated.
  std::mt19937 random(22);
  // Three of the seven are empty and only four letters are left, so free lines, equal lines and
  // conflicts all come up often.
  const char* texts[] = {"", "", "", "a", "b", "c", "d"};
  const auto version = [&](std::size_t count) {
    std::vector<LineRecord> records(count);
    for (auto& r : records) r = FormRecord(texts[random() % 7], "");
    return records;
  };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const std::size_t count = 3 * kLinesPerDay;
    const auto a = version(count);
    const auto b = version(count);
    auto ab = a;
    auto ba = b;
    const MergeReport one = MergeSymmetric(ab, b, 0);
    const MergeReport two = MergeSymmetric(ba, a, 0);
    ASSERT_EQ(ab, ba);
    ASSERT_TRUE(KeepsEveryLine(a, ab, one.unplaced));
    // The report of the first merge serves for both versions, since a displaced line can come from
    // either.
    ASSERT_TRUE(KeepsEveryLine(b, ab, one.unplaced));
    // Merging the result again with either version changes nothing.
    auto again = ab;
    EXPECT_TRUE(MergeSymmetric(again, a, 0).changed.empty());
    EXPECT_EQ(again, ab);

    const auto base = version(count);
    auto three = a;
    const MergeReport report = MergeThreeWay(base, three, b, 0);
    // Each side's changed lines survive; a line only the base held may give way.
    std::vector<LineRecord> ours_changed = a;
    std::vector<LineRecord> theirs_changed = b;
    for (std::size_t i = 0; i < count; ++i) {
      // Blanked lines are skipped by `KeepsEveryLine`. If the base and ours hold "b" and theirs
      // "c", the result takes "c" and "b" may rightly vanish.
      if (a[i] == base[i]) ours_changed[i] = EmptyRecord();
      if (b[i] == base[i]) theirs_changed[i] = EmptyRecord();
    }
    ASSERT_TRUE(KeepsEveryLine(ours_changed, three, report.unplaced));
    ASSERT_TRUE(KeepsEveryLine(theirs_changed, three, report.unplaced));
    // A record that ends up with the bytes ours already had must not be reported as changed.
    for (std::uint32_t r : report.changed) EXPECT_NE(three[r], a[r]);
    for (std::size_t i = 0; i < count; ++i) {
      // A line neither side changed keeps its bytes, unless it was empty and took a moved line.
      if (a[i] == base[i] && b[i] == base[i] && three[i] != base[i]) {
        // The one permitted difference is an empty line that received a displaced one; a line in
        // use that neither side touched must stay.
        EXPECT_TRUE(IsEmptyLine(base[i]) && !IsEmptyLine(three[i]));
      }
    }
  }
}

TEST(LineMerge, UnplacedLinesGoToTheRescueFileWithDateAndLine) {
  test_support::TemporaryFolder temp("line_merge");
  const auto files = MakePosixJournalFiles(temp.path());
  const std::vector<UnplacedLine> lines = {{434, FormRecord("Treffen", "12,50")},
                                           {5109, FormRecord("Silvester", "")}};
  ASSERT_EQ(RescueUnplacedLines(*files, "drive_c/diarix/1990", 1990, lines), IoResult::kOk);
  // An empty list succeeds and writes nothing: the exact comparison below would show any text
  // added by this call.
  ASSERT_EQ(RescueUnplacedLines(*files, "1990", 1990, {}), IoResult::kOk);
  EXPECT_EQ(test_support::ReadText(temp.path() / "rescue.txt"),
            "drive_c/diarix/1990 record 434 (1.2.1990 line 1): merged from another version "
            "\"Treffen\" \"12,50\"; no empty line was left on its day\n"
            "drive_c/diarix/1990 record 5109 (31.12.1990 line 14): merged from another version "
            "\"Silvester\" \"\"; no empty line was left on its day\n");
}

}  // namespace
}  // namespace storage
