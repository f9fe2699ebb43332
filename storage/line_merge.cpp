// SPDX-License-Identifier: MIT
#include "storage/line_merge.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace storage {
namespace {

// What the decision for one record left over: a line that lost its place in a conflict.
struct Displaced {
  std::size_t index = 0;
  LineRecord bytes{};
};

// The record a merge puts in a line, and the line that has to move, if any.
struct Decision {
  const LineRecord* keep = nullptr;
  const LineRecord* move = nullptr;
};

Decision DecideThreeWay(const LineRecord& base, const LineRecord& ours, const LineRecord& theirs) {
  if (ours == theirs || theirs == base) return {&ours, nullptr};
  if (ours == base) return {&theirs, nullptr};
  // Changed differently on both sides. An emptied line gives way to the other side's text;
  // a line emptied on the other side leaves nothing to place.
  if (IsEmptyLine(theirs)) return {&ours, nullptr};
  if (IsEmptyLine(ours)) return {&theirs, nullptr};
  return {&ours, &theirs};
}

Decision DecideSymmetric(const LineRecord& ours, const LineRecord& theirs) {
  if (ours == theirs) return {&ours, nullptr};
  const bool ours_empty = IsEmptyLine(ours);
  const bool theirs_empty = IsEmptyLine(theirs);
  const LineRecord& first = ours < theirs ? ours : theirs;
  const LineRecord& second = ours < theirs ? theirs : ours;
  // Two empty lines of different bytes: either machine keeps the same one.
  if (ours_empty && theirs_empty) return {&first, nullptr};
  if (ours_empty) return {&theirs, nullptr};
  if (theirs_empty) return {&ours, nullptr};
  return {&first, &second};
}

// Puts each displaced line, in record order, into the first line of its day that is empty in
// the merged result, and fills the report against `before`, ours as given.
MergeReport PlaceDisplaced(std::span<LineRecord> merged, const std::vector<Displaced>& displaced,
                           const std::vector<LineRecord>& before, std::uint32_t first_record) {
  MergeReport report;
  for (const Displaced& line : displaced) {
    const std::uint32_t record = first_record + static_cast<std::uint32_t>(line.index);
    const std::size_t day_start = line.index - record % kLinesPerDay;
    const std::size_t day_end = std::min(merged.size(), day_start + kLinesPerDay);
    const auto day = merged.subspan(day_start, day_end - day_start);
    if (std::find(day.begin(), day.end(), line.bytes) != day.end()) continue;
    const auto empty = std::find_if(day.begin(), day.end(), IsEmptyLine);
    if (empty == day.end()) {
      report.unplaced.push_back({record, line.bytes});
      continue;
    }
    *empty = line.bytes;
    ++report.moved;
  }
  // A line can end as it began (emptied by theirs, then taking a moved line of ours' bytes).
  for (std::size_t i = 0; i < merged.size(); ++i) {
    if (merged[i] != before[i])
      report.changed.push_back(first_record + static_cast<std::uint32_t>(i));
  }
  return report;
}

template <typename Decide>
MergeReport Merge(std::span<LineRecord> ours, std::uint32_t first_record, Decide decide) {
  const std::vector<LineRecord> before(ours.begin(), ours.end());
  std::vector<Displaced> displaced;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const Decision decision = decide(i);
    if (decision.move != nullptr) displaced.push_back({i, *decision.move});
    ours[i] = *decision.keep;
  }
  return PlaceDisplaced(ours, displaced, before, first_record);
}

// Record `index` of a file's bytes: a partial record is followed by zeros; none when the file
// holds no byte of it.
std::optional<LineRecord> RecordAt(const std::vector<std::uint8_t>& bytes, std::size_t index) {
  const std::size_t at = index * kRecordSize;
  if (at >= bytes.size()) return std::nullopt;
  LineRecord record{};
  std::memcpy(record.data(), bytes.data() + at, std::min(kRecordSize, bytes.size() - at));
  return record;
}

std::size_t RecordsStarted(const std::vector<std::uint8_t>& bytes) {
  return (bytes.size() + kRecordSize - 1) / kRecordSize;
}

std::vector<LineRecord> WholeRecords(const std::vector<std::uint8_t>& bytes) {
  std::vector<LineRecord> records(bytes.size() / kRecordSize);
  if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * kRecordSize);
  return records;
}

void PutBack(const std::vector<LineRecord>& records, std::vector<std::uint8_t>& bytes) {
  if (!records.empty()) std::memcpy(bytes.data(), records.data(), records.size() * kRecordSize);
}

// Lines of theirs after ours' whole records, which the result cannot hold: those that `keep`
// says are worth keeping and that ours' partial last record does not already hold.
template <typename Keep>
void ReportBeyond(const std::vector<std::uint8_t>& ours, const std::vector<std::uint8_t>& theirs,
                  Keep keep, MergeReport& report) {
  const std::size_t whole = ours.size() / kRecordSize;
  const std::optional<LineRecord> ours_tail = RecordAt(ours, whole);
  for (std::size_t i = whole; i < RecordsStarted(theirs); ++i) {
    const LineRecord line = *RecordAt(theirs, i);
    if (IsEmptyLine(line) || (i == whole && ours_tail == line) || !keep(i, line)) continue;
    report.unplaced.push_back({static_cast<std::uint32_t>(i), line});
  }
}

}  // namespace

bool IsEmptyLine(const LineRecord& record) {
  const RecordView view = ViewRecord(record);
  return view.text.empty() && view.amount.empty();
}

MergeReport MergeThreeWay(std::span<const LineRecord> base, std::span<LineRecord> ours,
                          std::span<const LineRecord> theirs, std::uint32_t first_record) {
  return Merge(ours, first_record,
               [&](std::size_t i) { return DecideThreeWay(base[i], ours[i], theirs[i]); });
}

MergeReport MergeSymmetric(std::span<LineRecord> ours, std::span<const LineRecord> theirs,
                           std::uint32_t first_record) {
  return Merge(ours, first_record,
               [&](std::size_t i) { return DecideSymmetric(ours[i], theirs[i]); });
}

MergeReport MergeYearFilesThreeWay(const std::vector<std::uint8_t>& base,
                                   std::vector<std::uint8_t>& ours,
                                   const std::vector<std::uint8_t>& theirs) {
  std::vector<LineRecord> merged = WholeRecords(ours);
  std::vector<LineRecord> base_records(merged.size());
  std::vector<LineRecord> theirs_records(merged.size());
  for (std::size_t i = 0; i < merged.size(); ++i) {
    base_records[i] = RecordAt(base, i).value_or(EmptyRecord());
    // What theirs does not hold, it did not change.
    theirs_records[i] = RecordAt(theirs, i).value_or(base_records[i]);
  }
  MergeReport report = MergeThreeWay(base_records, merged, theirs_records, 0);
  PutBack(merged, ours);
  ReportBeyond(
      ours, theirs,
      [&](std::size_t i, const LineRecord& line) {
        return line != RecordAt(base, i).value_or(EmptyRecord());
      },
      report);
  return report;
}

MergeReport MergeYearFilesSymmetric(std::vector<std::uint8_t>& ours,
                                    const std::vector<std::uint8_t>& theirs) {
  std::vector<LineRecord> merged = WholeRecords(ours);
  std::vector<LineRecord> theirs_records(merged.size());
  for (std::size_t i = 0; i < merged.size(); ++i)
    theirs_records[i] = RecordAt(theirs, i).value_or(EmptyRecord());
  MergeReport report = MergeSymmetric(merged, theirs_records, 0);
  PutBack(merged, ours);
  ReportBeyond(
      ours, theirs, [](std::size_t, const LineRecord&) { return true; }, report);
  return report;
}

}  // namespace storage
