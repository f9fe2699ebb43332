// SPDX-License-Identifier: MIT
// zefra's year file, 5138 records of 70 bytes (359,660 bytes for 1990), written through the real
// file system, against the plain system calls that write the same bytes. zefra runs whole on the
// scripted console, so its fixed pauses (500 ms before writing, the 500 ms tone, the 2 s closing
// message) take virtual time and only the writing is left. bench/zefra.sh sets dd beside these.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "generator/zefra.h"
#include "storage/file_system.h"
#include "storage/year_file.h"
#include "tests/support/scripted_console.h"

namespace {

constexpr int kYear = 1990;

class Drives {
 public:
  Drives() {
    root_ = std::filesystem::temp_directory_path() / ("zefra-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_);
  }
  ~Drives() { std::filesystem::remove_all(root_); }
  Drives(const Drives&) = delete;
  Drives& operator=(const Drives&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path YearFile() const {
    return root_ / "drive_c" / "diarix" / std::to_string(kYear);
  }
  std::filesystem::path Plain() const { return root_ / "plain"; }
  // No backup to make: every run writes a new file, as zefra's first run of a year does.
  void RemoveFiles() const {
    std::filesystem::remove(YearFile());
    std::filesystem::remove(Plain());
  }

 private:
  std::filesystem::path root_;
};

std::int64_t YearBytes() {
  return static_cast<std::int64_t>(storage::GeneratedRecordCount(kYear)) *
         static_cast<std::int64_t>(storage::kRecordSize);
}

// zefra from its dialogue to its closing message: drive C, year 1990.
void BM_Zefra(benchmark::State& state) {
  const Drives drives;
  const auto files = storage::MakePosixFileSystem();
  for (auto _ : state) {
    state.PauseTiming();
    drives.RemoveFiles();
    console::ScriptedConsole console;
    console.QueueKeys("c" + std::to_string(kYear));
    state.ResumeTiming();
    const int exit_code = generator::RunZefra(console, *files, drives.root());
    state.PauseTiming();
    if (exit_code != 0 ||
        std::filesystem::file_size(drives.YearFile()) != static_cast<std::uintmax_t>(YearBytes())) {
      state.SkipWithError("zefra did not write the year file");
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * YearBytes());
}

// The same bytes by hand: `chunk` bytes per write(2), then fsync when `sync` is set. A chunk of
// 70 is zefra's pattern (and dd bs=70 count=5138), the whole year at once is dd bs=359660.
void WritePlain(benchmark::State& state, std::size_t chunk, bool sync) {
  const Drives drives;
  const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(YearBytes()), 0);
  for (auto _ : state) {
    state.PauseTiming();
    drives.RemoveFiles();
    state.ResumeTiming();
    const int fd = ::open(drives.Plain().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
      state.SkipWithError("cannot create the file");
      break;
    }
    bool written = true;
    for (std::size_t at = 0; at < zeros.size() && written; at += chunk) {
      const std::size_t n = std::min(chunk, zeros.size() - at);
      written = ::write(fd, zeros.data() + at, n) == static_cast<ssize_t>(n);
    }
    if (sync) written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    if (!written) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(state.iterations() * YearBytes());
}

void BM_Write70(benchmark::State& state) {
  WritePlain(state, storage::kRecordSize, state.range(0) != 0);
}
void BM_WriteWhole(benchmark::State& state) {
  WritePlain(state, static_cast<std::size_t>(YearBytes()), state.range(0) != 0);
}

BENCHMARK(BM_Zefra)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Write70)
    ->ArgName("fsync")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_WriteWhole)
    ->ArgName("fsync")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
