// SPDX-License-Identifier: MIT
// The whole diary on the scripted console: start-up, the command loop with its commands, the
// exit sequence. Pauses and beeps take virtual time, the YearFile is real (a temporary folder),
// so what is measured is the program's own work per key. Runs of 1k, 10k and 100k key presses
// show whether the cost of a key grows with the length of a run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diary/diary.h"
#include "storage/file_system.h"
#include "storage/year_file.h"
#include "tests/support/scripted_console.h"

namespace {

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kF4 = 62, kHome = 71, kUp = 72, kLeft = 75, kRight = 77, kEnd = 79,
                       kDown = 80;
constexpr console::SystemDate kStart{1990, 1, 20, 6};
constexpr int kYear = 1990;

// Key presses of a working session: cursor moves, a line typed anew, the next or previous day.
// `days_each_way` days forward, as many back, from 20 January: with 20 the month changes (a save
// and a load, each with its fsync) twice in every 40 days; with 1 it never changes.
struct KeyScript {
  std::vector<std::uint8_t> bytes;
  long presses = 0;

  void Extended(std::uint8_t scan_code) {
    bytes.insert(bytes.end(), {0, scan_code});
    ++presses;
  }
  void Plain(std::uint8_t byte) {
    bytes.push_back(byte);
    ++presses;
  }
  void Day(bool forward) {
    Extended(kDown);
    Extended(kDown);
    Extended(kUp);
    Extended(kUp);
    Extended(kRight);  // to the amount field and back
    Extended(kLeft);
    Plain(kEnter);
    Extended(kF4);  // the field emptied, then typed
    for (const char c : std::string_view("Kaffee und Kuchen")) Plain(static_cast<std::uint8_t>(c));
    Plain(kEnter);
    Extended(forward ? kEnd : kHome);
  }
};

KeyScript MakeKeys(long presses, long days_each_way) {
  KeyScript script;
  for (long day = 0; script.presses < presses; ++day) {
    script.Day((day / days_each_way) % 2 == 0);
  }
  return script;
}

class DiaryFolder {
 public:
  DiaryFolder() {
    root_ = std::filesystem::temp_directory_path() / ("diarix-bench-" + std::to_string(::getpid()));
    folder_ = root_ / "drive_c" / "diarix";
    std::filesystem::create_directories(folder_);
  }
  ~DiaryFolder() { std::filesystem::remove_all(root_); }
  DiaryFolder(const DiaryFolder&) = delete;
  DiaryFolder& operator=(const DiaryFolder&) = delete;

  // The generator's empty YearFile, written afresh so every run starts alike.
  void MakeYearFile() const {
    std::ofstream out(folder_ / std::to_string(kYear), std::ios::binary | std::ios::trunc);
    const auto empty = storage::EmptyRecord();
    for (int i = 0; i < storage::GeneratedRecordCount(kYear); ++i) {
      out.write(reinterpret_cast<const char*>(empty.data()),
                static_cast<std::streamsize>(empty.size()));
    }
  }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path folder_;
};

// One run of the diary per iteration, over `state.range(0)` key presses, `state.range(1)` days
// each way; the run ends when the keys run out (the exit sequence saves the month).
void BM_ScriptedDiary(benchmark::State& state) {
  const KeyScript keys = MakeKeys(state.range(0), state.range(1));
  const DiaryFolder drives;
  const auto files = storage::MakePosixFileSystem();
  std::size_t bytes_read = 0;
  for (auto _ : state) {
    state.PauseTiming();
    drives.MakeYearFile();
    console::ScriptedConsole console(kStart);
    for (const std::uint8_t byte : keys.bytes) console.QueueKey(byte);
    diary::Diary diary(console, *files, drives.folder());
    state.ResumeTiming();
    benchmark::DoNotOptimize(diary.Run());
    state.PauseTiming();
    bytes_read = console.KeysRead();
    if (bytes_read != keys.bytes.size())
      state.SkipWithError("the diary stopped before the keys ran out");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * keys.presses);
  state.counters["presses"] = static_cast<double>(keys.presses);
  state.counters["per_press"] = benchmark::Counter(
      static_cast<double>(keys.presses),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetComplexityN(keys.presses);
}
BENCHMARK(BM_ScriptedDiary)
    ->ArgNames({"presses", "days_each_way"})
    ->Args({1000, 20})
    ->Args({10000, 20})
    ->Args({100000, 20})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The same without month changes: the command loop and the drawing alone.
BENCHMARK(BM_ScriptedDiary)
    ->Name("BM_ScriptedDiaryOneMonth")
    ->ArgNames({"presses", "days_each_way"})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Start-up and exit alone (the title, one load, one save): the fixed part of every run above.
void BM_ScriptedDiaryStartAndExit(benchmark::State& state) {
  const DiaryFolder drives;
  const auto files = storage::MakePosixFileSystem();
  for (auto _ : state) {
    state.PauseTiming();
    drives.MakeYearFile();
    console::ScriptedConsole console(kStart);
    diary::Diary diary(console, *files, drives.folder());
    state.ResumeTiming();
    benchmark::DoNotOptimize(diary.Run());
  }
}
BENCHMARK(BM_ScriptedDiaryStartAndExit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
