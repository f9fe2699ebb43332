// SPDX-License-Identifier: MIT
// The line merge and the save built on it. The merge of a whole year file (1990: 5138 records,
// 365 days and the two spare ones) in both forms, from two versions that each changed a third of
// the lines, half of those the same lines differently. The save of a month held, which reads the
// month as the file holds it now, merges and writes what differs, against the save before it,
// which wrote every record of the month: with one line changed since the last save, and with
// every line changed. Both saves go through the same file system into the same real file and
// end with an fsync. bench/merge.sh gives the ratios.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "storage/file_system.h"
#include "storage/held_month.h"
#include "storage/line_merge.h"
#include "storage/year_file.h"

namespace {

constexpr int kYear = 1990;
using Bytes = std::vector<std::uint8_t>;

Bytes EmptyYear() {
  return Bytes(
      static_cast<std::size_t>(storage::GeneratedRecordCount(kYear)) * storage::kRecordSize, 0);
}

void Put(Bytes& file, std::size_t record, std::string_view text) {
  const storage::LineRecord line = storage::FormRecord(text, "12,50");
  std::copy(line.begin(), line.end(),
            file.begin() + static_cast<std::ptrdiff_t>(record * storage::kRecordSize));
}

// A base with four lines a day, and two versions that changed a third of the lines each.
struct Versions {
  Bytes base, ours, theirs;
};
Versions MakeVersions() {
  Versions v{EmptyYear(), {}, {}};
  const std::size_t records = v.base.size() / storage::kRecordSize;
  for (std::size_t r = 0; r < records; ++r) {
    if (r % storage::kLinesPerDay < 4) Put(v.base, r, "Eintrag " + std::to_string(r));
  }
  v.ours = v.base;
  v.theirs = v.base;
  std::mt19937 random(1990);
  for (std::size_t r = 0; r < records; ++r) {
    const auto roll = random() % 6;
    if (roll == 0) Put(v.ours, r, "hier " + std::to_string(r));
    if (roll == 1) Put(v.theirs, r, "dort " + std::to_string(r));
    if (roll == 2) {
      Put(v.ours, r, "hier " + std::to_string(r));
      Put(v.theirs, r, "dort " + std::to_string(r));
    }
  }
  return v;
}

void BM_MergeYearFileThreeWay(benchmark::State& state) {
  const Versions v = MakeVersions();
  for (auto _ : state) {
    Bytes ours = v.ours;
    const storage::MergeReport report = storage::MergeYearFilesThreeWay(v.base, ours, v.theirs);
    benchmark::DoNotOptimize(report.moved);
    benchmark::DoNotOptimize(ours.data());
  }
}
BENCHMARK(BM_MergeYearFileThreeWay)->Unit(benchmark::kMicrosecond);

void BM_MergeYearFileSymmetric(benchmark::State& state) {
  const Versions v = MakeVersions();
  for (auto _ : state) {
    Bytes ours = v.ours;
    const storage::MergeReport report = storage::MergeYearFilesSymmetric(ours, v.theirs);
    benchmark::DoNotOptimize(report.moved);
    benchmark::DoNotOptimize(ours.data());
  }
}
BENCHMARK(BM_MergeYearFileSymmetric)->Unit(benchmark::kMicrosecond);

class DiaryFolder {
 public:
  DiaryFolder() {
    root_ = std::filesystem::temp_directory_path() /
            ("diarix-merge-bench-" + std::to_string(::getpid()));
    folder_ = root_ / "drive_c" / "diarix";
    std::filesystem::create_directories(folder_);
    const Bytes year = EmptyYear();
    const auto files = storage::MakePosixFileSystem();
    std::unique_ptr<storage::RecordFile> file;
    files->Create(folder_ / std::to_string(kYear), storage::kRecordSize, file);
    for (std::size_t at = 0; at < year.size(); at += storage::kRecordSize)
      file->Write(std::span(year).subspan(at, storage::kRecordSize));
    file->Sync();
    file->Close();
  }
  ~DiaryFolder() { std::filesystem::remove_all(root_); }
  DiaryFolder(const DiaryFolder&) = delete;
  DiaryFolder& operator=(const DiaryFolder&) = delete;
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path folder_;
};

storage::MonthOfFile January() {
  storage::MonthOfFile month{1, kYear, kYear, {}};
  month.file_name.Assign(std::to_string(kYear));
  return month;
}

// The save before the merge: every record of the month written in file order after one seek,
// its space allocated first, then synced.
void WriteEverything(storage::FileSystem& files, const std::filesystem::path& path,
                     const storage::HeldMonth& held) {
  std::unique_ptr<storage::RecordFile> file;
  files.OpenExisting(path, storage::kRecordSize, file);
  const storage::MonthRange range = held.Range();
  file->Allocate(static_cast<std::uint32_t>(range.first),
                 static_cast<std::uint32_t>(range.end - range.first));
  file->Seek(static_cast<std::uint32_t>(range.first));
  for (int k = 0; k < range.end - range.first; ++k) {
    const storage::DiaryLine& line =
        held.Line(1 + k / storage::kLinesPerDay, 1 + k % storage::kLinesPerDay);
    file->Write(storage::FormRecord(line.text, line.amount));
  }
  file->Sync();
  file->Close();
}

// Changes one line of the month, or every line, so that each save has something to write.
void Change(storage::HeldMonth& held, bool every_line, std::int64_t round) {
  const std::string text = "Zeile " + std::to_string(round);
  if (!every_line) {
    held.Line(15, 3).text.Assign(text);
    return;
  }
  for (int day = 1; day <= 31; ++day)
    for (int line = 1; line <= storage::kLinesPerDay; ++line)
      held.Line(day, line).text.Assign(text);
}

// state.range(0): 0 the merging save, 1 the save that writes everything; range(1): 1 every line
// changed.
void BM_SaveMonth(benchmark::State& state) {
  const DiaryFolder drives;
  const auto files = storage::MakePosixFileSystem();
  storage::HeldMonth held(*files, drives.folder(), nullptr);
  held.Load(January());
  const bool merging = state.range(0) == 0;
  const bool every_line = state.range(1) == 1;
  std::int64_t round = 0;
  for (auto _ : state) {
    Change(held, every_line, ++round);
    if (merging) {
      const storage::HeldMonth::SaveResult saved = held.Save();
      if (saved.written != basics::IoResult::kOk) state.SkipWithError("save failed");
    } else {
      WriteEverything(*files, held.YearFilePath(), held);
    }
  }
}
BENCHMARK(BM_SaveMonth)
    ->ArgNames({"write_all", "every_line"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
