// SPDX-License-Identifier: MIT
#pragma once
// Merging two versions of a year file's records line by line. A record is a line of its day, so
// two versions changed on two machines merge without a protocol: record by record, a line is
// never dropped, the records keep their number, and records no side changed keep their bytes.
// - Three-way, where the version both sides started from (the base) is known: a record one side
//   left as the base takes the other side's; the same on both stays; changed differently on both
//   (a conflict), ours stays in the line and theirs goes into the first line of the same day
//   that is empty in the merged result.
// - Symmetric, where no base is shared (a sync tool's conflict copy): equal stays; an empty line
//   takes the other; two different lines keep the one whose 70 bytes sort first in the line and
//   move the other. The result does not depend on which version is ours, so two machines that
//   merge the same pair write the same bytes.
// A line that has to move is not placed again when its day already holds those 70 bytes (it is
// not lost, and merging a result again changes nothing); one that finds no empty line of its day
// is reported, for the rescue file.

#include <cstdint>
#include <span>
#include <vector>

#include "storage/year_file.h"

namespace storage {

// A line of a conflict that found no empty line of its day: it belongs in the rescue file.
struct UnplacedLine {
  std::uint32_t record = 0;  // where it stood, in file numbering
  LineRecord bytes{};
};

struct MergeReport {
  std::vector<std::uint32_t> changed;  // records (file numbering) whose result differs from ours
  int moved = 0;                       // conflicting lines placed into an empty line of their day
  std::vector<UnplacedLine> unplaced;  // conflicting lines that found none
  bool Clean() const { return unplaced.empty(); }
};

// Whether the diary shows record `record` as an empty line: neither text nor amount.
bool IsEmptyLine(const LineRecord& record);

// Element 0 is record `first_record` of its file (a multiple of 14: 14 records per day from
// 1 January), so the days are known. Results go into `ours`; the spans are of equal length.
// A day the spans hold only part of offers only those of its lines.
MergeReport MergeThreeWay(std::span<const LineRecord> base, std::span<LineRecord> ours,
                          std::span<const LineRecord> theirs, std::uint32_t first_record);
// The result's bytes do not depend on which version is `ours`.
MergeReport MergeSymmetric(std::span<LineRecord> ours, std::span<const LineRecord> theirs,
                           std::uint32_t first_record);

// Whole year files as bytes. The result keeps ours' size, and only ours' whole records are
// merged: a partial last record of ours keeps its bytes. A partial last record of base or
// theirs counts as its bytes followed by zeros. A record that base lacks counts as the
// generator's empty record; one that theirs lacks counts, three-way, as unchanged from the base
// and, symmetric, as an empty line. A line of theirs beyond ours' whole records has no place in
// the result: when it is not empty (and, three-way, not as in the base) it is reported unplaced.
// Symmetric: for two versions of the same size the result's bytes do not depend on which is
// ours.
MergeReport MergeYearFilesThreeWay(const std::vector<std::uint8_t>& base,
                                   std::vector<std::uint8_t>& ours,
                                   const std::vector<std::uint8_t>& theirs);
MergeReport MergeYearFilesSymmetric(std::vector<std::uint8_t>& ours,
                                    const std::vector<std::uint8_t>& theirs);

}  // namespace storage
