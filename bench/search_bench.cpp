// SPDX-License-Identifier: MIT
// The diary's Shift+F5 across 30 full years (every line of every day holds a text and an
// amount; the words only on the last line of the last day): the whole diary on the scripted
// console, whose pauses and beeps take virtual time, beside the same run that gives up at the
// prompt with Esc, so the difference is the search, the month change to the day found and its
// drawing. A third run pages to the same day 29 years on with Page Down 29 times: a month
// change for each year, for a peer of the search's one.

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

constexpr std::uint8_t kEnter = 13, kEsc = 27;
constexpr std::uint8_t kShiftF5 = 88, kPageDown = 81;
constexpr int kFirstYear = 1990;
constexpr int kYears = 30;
constexpr console::SystemDate kStart{kFirstYear, 1, 1, 1};

class FullYears {
 public:
  FullYears() {
    root_ = std::filesystem::temp_directory_path() /
            ("diarix-search-bench-" + std::to_string(::getpid()));
    folder_ = root_ / "drive_c" / "diarix";
    std::filesystem::create_directories(folder_);
    const int last = kFirstYear + kYears - 1;
    for (int year = kFirstYear; year <= last; ++year) {
      std::ofstream out(folder_ / std::to_string(year), std::ios::binary | std::ios::trunc);
      const int records = storage::GeneratedRecordCount(year);
      const int found = storage::RecordNumber(31, 12, last, storage::kLinesPerDay);
      for (int r = 0; r < records; ++r) {
        const auto record = year == last && r == found
                                ? storage::FormRecord("Zahnarzt M\x81ller", "80.00")
                                : storage::FormRecord(
                                      "Kaffee und Kuchen, B\x84"
                                      "cker",
                                      "3.50");
        out.write(reinterpret_cast<const char*>(record.data()),
                  static_cast<std::streamsize>(record.size()));
      }
    }
  }
  ~FullYears() { std::filesystem::remove_all(root_); }
  FullYears(const FullYears&) = delete;
  FullYears& operator=(const FullYears&) = delete;
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path folder_;
};

std::vector<std::uint8_t> KeysOf(int run) {
  std::vector<std::uint8_t> keys;
  switch (run) {
    case 0:  // Shift+F5, the words, Enter
      keys = {0, kShiftF5};
      for (const char c : std::string_view("zahnarzt"))
        keys.push_back(static_cast<std::uint8_t>(c));
      keys.push_back(kEnter);
      break;
    case 1:  // Shift+F5, the words, Esc
      keys = {0, kShiftF5};
      for (const char c : std::string_view("zahnarzt"))
        keys.push_back(static_cast<std::uint8_t>(c));
      keys.push_back(kEsc);
      break;
    default:  // Page Down to the last year
      for (int i = 1; i < kYears; ++i) keys.insert(keys.end(), {0, kPageDown});
      break;
  }
  return keys;
}

// One diary per iteration: start-up, the keys, the exit sequence (which saves the month held).
void BM_AcrossYears(benchmark::State& state) {
  static const FullYears years;
  const auto files = storage::MakePosixFileSystem();
  const auto keys = KeysOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    console::ScriptedConsole console(kStart);
    for (const std::uint8_t byte : keys) console.QueueKey(byte);
    diary::Diary diary(console, *files, years.folder());
    state.ResumeTiming();
    benchmark::DoNotOptimize(diary.Run());
    state.PauseTiming();
    const bool moved = diary.Day().year == kFirstYear + kYears - 1;
    if (moved != (state.range(0) != 1)) state.SkipWithError("the diary is not on the day expected");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AcrossYears)
    ->Name("BM_ShiftF5Across30Years")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_AcrossYears)
    ->Name("BM_ShiftF5GivenUp")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_AcrossYears)
    ->Name("BM_PageDown29Years")
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
