// SPDX-License-Identifier: MIT
// The whole diary on the scripted console, fed with arbitrary key bytes, on a real YearFile in a
// folder of its own: no crash, no sanitizer report, and whatever the keys did, the file keeps its
// size, its two spare days after 31 December are never written, and no other file appears.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "diary/diary.h"
#include "fuzz_check.h"
#include "storage/file_system.h"
#include "storage/year_file.h"
#include "tests/support/scripted_console.h"

namespace {

struct World {
  std::filesystem::path root;
  std::filesystem::path folder;
  std::vector<std::uint8_t> year_1990;
  std::unique_ptr<storage::FileSystem> files;
};

World& TheWorld() {
  static World world = [] {
    World w;
    // scripts/fuzz.sh names a scratch folder and removes it afterwards.
    const char* scratch = std::getenv("DIARIX_FUZZ_DIR");
    const std::filesystem::path base = scratch ? scratch : std::filesystem::temp_directory_path();
    w.root = base / ("diarix-fuzz-" + std::to_string(::getpid()));
    w.folder = w.root / "drive_c" / "diarix";
    std::filesystem::remove_all(w.root);
    std::filesystem::create_directories(w.folder);
    // 1990 with a few lines in January, an unparsable amount and a full day.
    w.year_1990.assign(
        static_cast<std::size_t>(storage::GeneratedRecordCount(1990)) * storage::kRecordSize, 0);
    auto put = [&w](int day, int month, int line, std::string_view text, std::string_view amount) {
      const auto record = storage::FormRecord(text, amount);
      std::copy(record.begin(), record.end(),
                w.year_1990.begin() + storage::RecordNumber(day, month, 1990, line) *
                                          static_cast<std::ptrdiff_t>(storage::kRecordSize));
    };
    put(15, 1, 1, "Brot", "12.5");
    put(15, 1, 2, "Kino", "12 ");
    for (int line = 1; line <= 14; ++line) put(16, 1, line, "voll", "1");
    put(31, 1, 14, std::string(62, 'x'), "1234567");
    w.files = storage::MakePosixFileSystem();
    return w;
  }();
  return world;
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  World& w = TheWorld();
  const auto year_file = w.folder / "1990";
  {
    std::ofstream out(year_file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(w.year_1990.data()),
              static_cast<std::streamsize>(w.year_1990.size()));
  }

  console::ScriptedConsole console({1990, 1, 15, 1});
  console.QueueKeys(std::string_view(reinterpret_cast<const char*>(data), size));
  diary::Diary diary(console, *w.files, w.folder);
  FUZZ_CHECK(diary.Run() == 0);

  const auto after = ReadAll(year_file);
  FUZZ_CHECK(after.size() == w.year_1990.size());
  const std::size_t spare =
      static_cast<std::size_t>(365 * storage::kLinesPerDay) * storage::kRecordSize;
  FUZZ_CHECK(std::equal(after.begin() + static_cast<std::ptrdiff_t>(spare), after.end(),
                        w.year_1990.begin() + static_cast<std::ptrdiff_t>(spare)));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(w.folder))
    ++entries;
  FUZZ_CHECK(entries == 1);
  return 0;
}
