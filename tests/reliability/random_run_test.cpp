// SPDX-License-Identifier: MIT
// A long run of random keys on the scripted console, weighted toward the command keys, Enter and
// typing, across months and years (and into years without a file), with invariants checked
// before every key is read:
//   - the header on the screen is the one for the day the clock says;
//   - nothing is drawn outside the day's area, the header box and the right of the status row;
//   - after every save the file holds exactly what the MonthBook holds;
//   - no file but a YearFile of the diary folder is opened, and only a year without a file gets
//     one (when a line of it is saved), of the generator's size;
//   - a record written outside the month held is a line the journal writes back;
//   - the exit code is 1 exactly when the journal still holds lines at the end.
// DIARIX_RANDOM_KEYS sets the number of key presses (5,000 by default), DIARIX_RANDOM_SEED the
// seed.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "calendar/date_header.h"
#include "observing_file_system.h"
#include "reliability_fixture.h"
#include "tests/support/faulty_file_system.h"

namespace diary::testing {
namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
constexpr std::int64_t kStartOfDayMs = 1000;  // one second after midnight: a whole day ahead

long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  return std::strtol(text, nullptr, 10);
}

struct Rect {
  int x1, y1, x2, y2;
  bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// Where the diary may draw once its frame stands: the header inside the top box, the lines and
// the marker inside the main box, the right of the status row (EINLESEN, SPEICHERN, INSERT, the
// flashes, the date template, the totals, which start at x 544 when they have 10 characters),
// and the bar the date entry draws over the old day's first free amount, which for a full day
// falls on the bottom edge of the main box.
const Rect kMayDraw[] = {
    {8, 5, 632, 27}, {8, 40, 632, 167}, {544, 184, 634, 191}, {560, 168, 630, 175}};

bool MayDraw(int x, int y) {
  for (const Rect& r : kMayDraw)
    if (r.Contains(x, y)) return true;
  return false;
}

// The random keys: each entry is one key press (an extended key as 0 and its scan code).
std::vector<std::vector<std::uint8_t>> RandomKeys(std::mt19937& random, long presses) {
  struct Weighted {
    int weight;
    std::function<std::vector<std::uint8_t>()> key;
  };
  const std::string typed = "abcdefghijklmnopqrstuvwxyz ABCXYZ0123456789.,- \x84\x94\x81\xe1";
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto ext = [](std::uint8_t scan) { return std::vector<std::uint8_t>{0, scan}; };
  const std::vector<Weighted> table = {
      {12, [&] { return ext(kEnd); }},
      {8, [&] { return ext(kHome); }},
      {6, [&] { return ext(kUp); }},
      {6, [&] { return ext(kDown); }},
      {3, [&] { return ext(kLeft); }},
      {3, [&] { return ext(kRight); }},
      {12, [] { return std::vector<std::uint8_t>{kEnter}; }},
      {25,
       [&] {
         return std::vector<std::uint8_t>{static_cast<std::uint8_t>(
             typed[static_cast<std::size_t>(pick(static_cast<int>(typed.size())))])};
       }},
      {3, [&] { return ext(kF1); }},
      {3, [&] { return ext(kF2); }},
      {1, [&] { return ext(kF3); }},
      {1, [&] { return ext(kAltF3); }},
      {2, [&] { return ext(kF4); }},
      {3, [&] { return ext(kF5); }},
      {2, [&] { return ext(kF6); }},
      {1, [&] { return ext(kF10); }},
      {2, [&] { return ext(kInsert); }},
      {2, [&] { return ext(kDelete); }},
      {2, [] { return std::vector<std::uint8_t>{8}; }},  // Backspace
      {1, [] { return std::vector<std::uint8_t>{9}; }},  // Tab
      {1, [] { return std::vector<std::uint8_t>{kEsc}; }},
      {2, [&] { return std::vector<std::uint8_t>{static_cast<std::uint8_t>(pick(256))}; }},
  };
  int total = 0;
  for (const auto& w : table) total += w.weight;

  std::vector<std::vector<std::uint8_t>> keys;
  while (static_cast<long>(keys.size()) < presses) {
    int roll = pick(total);
    std::size_t i = 0;
    while (roll >= table[i].weight) roll -= table[i++].weight;
    auto key = table[i].key();
    // Two Esc in a row end the run early; keep them apart (a run that still ends is started again).
    if (key == std::vector<std::uint8_t>{kEsc} && !keys.empty() && keys.back() == key) continue;
    keys.push_back(key);
    // A date entry most often gets a real date, from 1988 to 1993: the years 1988 and 1993 have
    // no file, the others do.
    if (i == 8 && pick(4) != 0) {
      const int year = 1988 + pick(6);
      const int month = 1 + pick(12);
      const int day = 1 + pick(LastDayOfMonth(month, year));
      const auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
      for (const char ch : two(day) + two(month) + std::to_string(year))
        keys.push_back({static_cast<std::uint8_t>(ch)});
    }
  }
  return keys;
}

std::map<std::string, std::uintmax_t> Listing(const std::filesystem::path& root) {
  std::map<std::string, std::uintmax_t> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    files[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
  return files;
}

class RandomRunTest : public ReliabilityTest {
 protected:
  void Fail(const std::string& what) {
    if (failures_.size() < 10)
      failures_.push_back("before key " + std::to_string(con().KeysRead()) + ": " + what);
  }

  // The header, drawn alone, as the yellow pixels of the top box.
  const std::vector<std::uint8_t>& HeaderPixels(const std::string& header) {
    auto& cached = header_pixels_[header];
    if (cached.empty()) {
      console::Surface alone;
      alone.SetTextStyle(console::Font::kTriplex, console::TextDirection::kHorizontal, 1);
      alone.SetColor(console::kYellow);
      alone.DrawText(210, 5, header);
      cached = alone.Pixels();
    }
    return cached;
  }

  // Segments [x1, x2) of each row that must stay as the start-up drew them.
  static const std::vector<std::vector<std::pair<int, int>>>& FixedSegments() {
    static const auto segments = [] {
      std::vector<std::vector<std::pair<int, int>>> rows(console::Surface::kHeight);
      for (int y = 0; y < console::Surface::kHeight; ++y) {
        int x = 0;
        while (x < console::Surface::kWidth) {
          const int start = x;
          while (x < console::Surface::kWidth && !MayDraw(x, y)) ++x;
          if (x > start) rows[static_cast<std::size_t>(y)].push_back({start, x});
          while (x < console::Surface::kWidth && MayDraw(x, y)) ++x;
        }
      }
      return rows;
    }();
    return segments;
  }

  void CheckScreen() {
    const console::Surface& surface = con().surface();
    if (!baseline_) {
      baseline_ = surface.Pixels();  // the frame as the start-up left it
      checked_generation_ = surface.Generation();
      return;
    }
    if (surface.Generation() == checked_generation_) return;
    checked_generation_ = surface.Generation();
    const std::uint8_t* pixels = surface.Pixels().data();
    const std::uint8_t* baseline = baseline_->data();
    const auto& rows = FixedSegments();
    for (int y = 0; y < console::Surface::kHeight; ++y) {
      for (const auto& [x1, x2] : rows[static_cast<std::size_t>(y)]) {
        const int at = y * console::Surface::kWidth + x1;
        if (std::memcmp(pixels + at, baseline + at, static_cast<std::size_t>(x2 - x1)) != 0) {
          Fail("drawn in row " + std::to_string(y) + " between x " + std::to_string(x1) + " and " +
               std::to_string(x2 - 1));
          return;
        }
      }
    }
    // The header, when one stands there (none while a date is typed): the one of the clock's day,
    // exactly as drawn alone. (Before midnight only: after it the header rightly shows the old day
    // until the next command.)
    bool header_shown = false;
    for (int y = 0; y <= 34 && !header_shown; ++y)
      for (int x = 0; x < console::Surface::kWidth && !header_shown; ++x)
        header_shown = surface.Pixel(x, y) == console::kYellow;
    if (!header_shown || kStartOfDayMs + con().NowMs() >= kDayMs) return;
    const console::SystemDate date = con().GetSystemDate();
    const std::string drawn =
        calendar::BuildDateHeader(date.year, date.month, date.day, date.weekday);
    ++header_checks_;
    const auto& alone = HeaderPixels(drawn);
    for (int y = 0; y <= 34; ++y) {
      for (int x = 0; x < console::Surface::kWidth; ++x) {
        const auto at = static_cast<std::size_t>(y * console::Surface::kWidth + x);
        if ((pixels[at] == console::kYellow) != (alone[at] == console::kYellow)) {
          Fail("header pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") for " + drawn);
          return;
        }
      }
    }
  }

  // After a save: every record of the book's range is the record of its line.
  void CheckSaved(const std::filesystem::path& path) {
    const auto& held = diary().Held();
    if (path != YearFilePathOf(held.Month().file_year)) {
      Fail("saved into " + path.string() + " while the book is of " +
           std::to_string(held.Month().file_year));
      return;
    }
    ++saves_checked_;
    const Bytes file = FileBytes(held.Month().file_year);
    for (int r = held.Range().first; r < held.Range().end; ++r) {
      const int k = r - held.Range().first;
      const auto& line = held.Line(1 + k / storage::kLinesPerDay, 1 + k % storage::kLinesPerDay);
      const auto expected = storage::FormRecord(line.text, line.amount);
      if (RecordOf(file, r) != Bytes(expected.begin(), expected.end())) {
        Fail("record " + std::to_string(r) + " of " + path.string() + " differs from the book");
        return;
      }
    }
  }
  std::filesystem::path YearFilePathOf(int year) const { return YearFile(year); }

  // Every record written goes into the range of the month the book holds, in that month's file,
  // and carries the book's line; and no save writes while LoadFailed.
  void CheckWrite(const std::filesystem::path& path, std::uint32_t record,
                  std::span<const std::uint8_t> bytes) {
    const auto& held = diary().Held();
    ++writes_checked_;
    if (held.LoadFailed()) Fail("a write while LoadFailed");
    const int r = static_cast<int>(record);
    if (WrittenBackFromJournal(path, record, bytes)) return;
    // A new YearFile is written whole under its temporary name, in the generator's records.
    if (path.extension() == ".TMP") {
      if (!std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }))
        Fail("a new YearFile's record is not empty");
      return;
    }
    if (path != YearFile(held.Month().file_year)) Fail("a write into " + path.string());
    if (r < held.Range().first || r >= held.Range().end) {
      Fail("a write to record " + std::to_string(r) + " outside the month " +
           std::to_string(held.Range().first) + ".." + std::to_string(held.Range().end) + " of " +
           std::to_string(held.Month().month) + "/" + std::to_string(held.Month().year) + " in " +
           path.string());
      return;
    }
    const int k = r - held.Range().first;
    const auto& line = held.Line(1 + k / storage::kLinesPerDay, 1 + k % storage::kLinesPerDay);
    const auto expected = storage::FormRecord(line.text, line.amount);
    if (!std::equal(bytes.begin(), bytes.end(), expected.begin(), expected.end()))
      Fail("record " + std::to_string(r) + " written unlike its line");
  }

  // Whether the write is the last line the journal holds for that record.
  bool WrittenBackFromJournal(const std::filesystem::path& path, std::uint32_t record,
                              std::span<const std::uint8_t> bytes) {
    const storage::JournalEntry* last = nullptr;
    for (const auto& entry : journal_->Pending()) {
      if (entry.record == record && root_ / entry.year_file == path) last = &entry;
    }
    return last != nullptr &&
           std::equal(bytes.begin(), bytes.end(), last->new_bytes.begin(), last->new_bytes.end());
  }

  // The run: `presses` random keys from `seed`, with the file calls going through `faults` when
  // given (the file and the book need not agree after a save that failed).
  void RunRandomKeys(long presses, std::mt19937::result_type seed,
                     storage::FaultyFileSystem* faults) {
    for (int year = 1989; year <= 1992; ++year) MakeYearFile(year);
    PutLine(1, 12, 1990, 1, "Dezember", "12.5");
    PutLine(31, 12, 1990, 14, "Silvester", "-3");
    PutLine(1, 1, 1991, 1, "Neujahr", "1");
    const auto listing_before = Listing(root_ / "drive_c");

    ObservingFileSystem::Hooks hooks;
    if (!faults) {
      hooks.after_close_of_written = [this](const std::filesystem::path& path) {
        if (path.extension() != ".TMP") CheckSaved(path);  // a new YearFile's empty records
      };
    }
    hooks.on_write = [this](const std::filesystem::path& path, std::uint32_t record,
                            std::span<const std::uint8_t> bytes) {
      CheckWrite(path, record, bytes);
    };
    ObservingFileSystem files(faults ? static_cast<storage::FileSystem&>(*faults) : *files_, hooks);
    UseFileSystem(files);

    std::mt19937 random(seed);
    const auto keys = RandomKeys(random, presses);
    StartConsole(Date(20, 12, 1990), kStartOfDayMs);
    std::size_t bytes = 0;
    for (const auto& key : keys) {
      for (const std::uint8_t byte : key) con().QueueKey(byte);
      bytes += key.size();
    }
    con().SetBeforeReadKey([this](std::size_t) { CheckScreen(); });

    // Esc Esc may still end a run (an Esc taken by a command, then two in a row): go on with a
    // new diary on the same console and files until the keys are used up.
    int runs = 0;
    while (con().KeysLeft() > 0) {
      if (runs > 0) MakeDiary(con());
      baseline_.reset();
      const int exit_code = RunDiary();
      EXPECT_EQ(exit_code, journal_->Empty() ? 0 : 1);
      ++runs;
    }

    for (const auto& failure : failures_) ADD_FAILURE() << failure;
    if (!faults) {
      EXPECT_GT(saves_checked_, 0);
    }
    EXPECT_GT(writes_checked_, 0);
    EXPECT_GT(header_checks_, 0);
    // A year without a file (1988 and 1993, or one reached by End and Home beyond them) may
    // have got one, made under a temporary name; the years with a file were never replaced.
    const auto had_file = [](const std::string& name) {
      return name.starts_with("1989") || name.starts_with("1990") || name.starts_with("1991") ||
             name.starts_with("1992");
    };
    for (const auto& path : files.Created()) {
      const std::string name = path.filename().string();
      EXPECT_TRUE(path.parent_path() == folder_ && !had_file(name)) << path;
    }
    auto listing_after = Listing(root_ / "drive_c");
    for (auto it = listing_after.begin(); it != listing_after.end();) {
      const std::filesystem::path path = it->first;
      const std::string name = path.filename().string();
      if (listing_before.contains(it->first) || path.parent_path() != folder_ || name.size() != 4) {
        ++it;
        continue;
      }
      const int year = std::atoi(name.c_str());
      EXPECT_EQ(it->second, static_cast<std::uintmax_t>(storage::GeneratedRecordCount(year)) *
                                storage::kRecordSize)
          << path;
      it = listing_after.erase(it);
    }
    EXPECT_EQ(listing_after, listing_before);
    for (const auto& [path, size] : Listing(StateFolder())) {
      const auto name = std::filesystem::path(path).filename();
      EXPECT_TRUE(name == storage::kJournalName || name == storage::kRescueName) << path;
    }
    std::set<std::string> years;
    for (const auto& path : files.Opened()) years.insert(path.filename().string());
    std::cout << "random run: " << keys.size() << " key presses (" << bytes << " bytes), seed "
              << seed << ", " << runs << " diary run(s), " << saves_checked_ << " saves and "
              << writes_checked_ << " writes checked, " << header_checks_ << " header checks, "
              << CountErrorFlashes(con().Events()) << " error flashes, " << con().NowMs() / 1000
              << " s of virtual time, " << con().PrinterBytes().size() << " bytes printed, "
              << files.Opened().size() << " opens of " << years.size() << " YearFiles\n";
  }

  std::optional<std::vector<std::uint8_t>> baseline_;
  std::uint64_t checked_generation_ = 0;
  std::map<std::string, std::vector<std::uint8_t>> header_pixels_;
  std::vector<std::string> failures_;
  int saves_checked_ = 0;
  int writes_checked_ = 0;
  int header_checks_ = 0;
};

long Presses() {
  return EnvNumber("DIARIX_RANDOM_KEYS", 5000);
}
std::mt19937::result_type Seed() {
  return static_cast<std::mt19937::result_type>(EnvNumber("DIARIX_RANDOM_SEED", 20261222));
}

TEST_F(RandomRunTest, InvariantsHoldOverALongRunOfRandomKeys) {
  RunRandomKeys(Presses(), Seed(), nullptr);
}

// The same with file calls failing here and there: about one in 20 opens, seeks, syncs and
// closes, one in 2,000 reads and writes.
TEST_F(RandomRunTest, InvariantsHoldWithFileCallsFailingAtRandom) {
  using Op = storage::FaultyFileSystem::Operation;
  storage::FaultyFileSystem faults(*files_);
  std::mt19937 random(Seed() + 1);
  const auto scale = std::max<long>(1, Presses() / 1000);
  for (const auto& [op, every] : std::vector<std::pair<Op, int>>{{Op::kOpen, 20},
                                                                 {Op::kSeek, 20},
                                                                 {Op::kSync, 20},
                                                                 {Op::kClose, 20},
                                                                 {Op::kRead, 2000},
                                                                 {Op::kWrite, 2000}}) {
    int call = 0;
    for (long i = 0; i < 20 * scale; ++i) {
      call += 1 + static_cast<int>(random() % static_cast<unsigned>(2 * every));
      faults.FailNth(
          op, call,
          op == Op::kRead ? basics::IoResult::kReadFailed : basics::IoResult::kDeviceError);
    }
  }
  RunRandomKeys(Presses(), Seed(), &faults);
  EXPECT_GT(CountErrorFlashes(con().Events()), 0);
}

}  // namespace
}  // namespace diary::testing
