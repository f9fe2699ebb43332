// SPDX-License-Identifier: MIT
#pragma once
// A whole diary on the scripted console, with its YearFiles in a fresh temporary drives folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "diary/diary.h"
#include "storage/file_system.h"
#include "storage/journal.h"
#include "storage/journal_files.h"
#include "storage/year_file.h"
#include "tests/support/dates.h"
#include "tests/support/file_contents.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temporary_folder.h"

namespace diary::testing {

using test_support::Date;
using test_support::Yyyymmdd;

// The keys the diary tests type, by their names in console/keys.h.
using console::keys::kAltF3;
using console::keys::kDelete;
using console::keys::kDown;
using console::keys::kEnd;
using console::keys::kEnter;
using console::keys::kEsc;
using console::keys::kF1;
using console::keys::kF10;
using console::keys::kF2;
using console::keys::kF3;
using console::keys::kF4;
using console::keys::kF5;
using console::keys::kF6;
using console::keys::kHome;
using console::keys::kInsert;
using console::keys::kLeft;
using console::keys::kRight;
using console::keys::kUp;

using Bytes = std::vector<std::uint8_t>;

// Record `number` of a file's bytes (empty when the file ends before it).
inline Bytes RecordOf(const Bytes& file, int number) {
  const auto at = static_cast<std::size_t>(number) * storage::kRecordSize;
  if (at + storage::kRecordSize > file.size()) return {};
  return {file.begin() + static_cast<std::ptrdiff_t>(at),
          file.begin() + static_cast<std::ptrdiff_t>(at + storage::kRecordSize)};
}

// The record the diary writes for a line, as bytes.
inline Bytes LineRecordBytes(std::string_view text, std::string_view amount) {
  const auto record = storage::FormRecord(text, amount);
  return {record.begin(), record.end()};
}

// A record the diary wrote holds the separator in its line string; the generator's are all 0.
inline bool WrittenByDiary(const Bytes& file, int number) {
  const auto record = RecordOf(file, number);
  if (record.empty()) {
    ADD_FAILURE() << "record " << number << " lies beyond the file's end";
    return false;
  }
  for (int i = 1; i <= record[0]; ++i)
    if (record[static_cast<std::size_t>(i)] == 127) return true;
  return false;
}
// Whether every record, or none, of first .. end - 1 was written by the diary.
inline bool AllWrittenByDiary(const Bytes& file, int first, int end) {
  for (int r = first; r < end; ++r)
    if (!WrittenByDiary(file, r)) return false;
  return true;
}
inline bool NoneWrittenByDiary(const Bytes& file, int first, int end) {
  for (int r = first; r < end; ++r)
    if (WrittenByDiary(file, r)) return false;
  return true;
}

inline int CountTone(const std::vector<console::Tone>& tones, console::Tone tone) {
  return static_cast<int>(std::count(tones.begin(), tones.end(), tone));
}

// The dates the diary set, in order, as yyyymmdd (the last one is the start-up date put back at
// exit).
inline std::vector<int> DatesSet(const console::ScriptedConsole& c) {
  std::vector<int> dates;
  for (const auto& e : c.Events())
    if (e.kind == console::ConsoleEvent::Kind::kSetSystemDate) dates.push_back(e.value);
  return dates;
}

// Keys as the console gives them: an extended key is 0 and its scan code; typed text one key a
// byte; `+` joins them.
inline Bytes Ext(std::uint8_t scan_code) {
  return {0, scan_code};
}
inline Bytes Keys(std::string_view text) {
  return {text.begin(), text.end()};
}
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Pixels of `colour` in the rectangle (x1, y1)-(x2, y2), inclusive.
inline int CountPixels(const console::Surface& s, int colour, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += s.Pixel(x, y) == colour ? 1 : 0;
  return n;
}
inline bool AnyPixel(const console::Surface& s, int colour, int x1, int y1, int x2, int y2) {
  return CountPixels(s, colour, x1, y1, x2, y2) > 0;
}
// Anything in the main box inside the frame, below the headings: where the day's lines and
// amounts are drawn.
inline bool AnyDayLinePixel(const console::Surface& s) {
  return AnyPixel(s, console::kLightGreen, 10, 52, 630, 170);
}
// The yellow pixels of the top box, where the date header stands, as a bit mask.
inline std::vector<bool> HeaderMask(const console::Surface& s) {
  std::vector<bool> mask;
  for (int y = 0; y <= 34; ++y)
    for (int x = 0; x < console::Surface::kWidth; ++x)
      mask.push_back(s.Pixel(x, y) == console::kYellow);
  return mask;
}
// A total on the status row: 10 characters ending at x 624.
inline std::string TotalShown(const console::Surface& s) {
  return console::BitmapTextAt(s, 544, 184, console::kYellow, 10);
}

class DiaryTest : public ::testing::Test {
 protected:
  // The drives folder and the state folder go into a new folder below `base`.
  explicit DiaryTest(const std::filesystem::path& base = test_support::DefaultTemporaryBase())
      : temp_("diarix", base), root_(temp_.path()), folder_(root_ / "drive_c" / "diarix") {}

  void SetUp() override {
    std::filesystem::create_directories(folder_);
    files_ = storage::MakePosixFileSystem();
  }
  void TearDown() override {
    if (HasFailure() && console_ && console_->ScreenAtQuit()) {
      const auto png = root_.string() + ".png";  // beside the folder, which goes
      console::WritePng(*console_->ScreenAtQuit(), png);
      std::cerr << "screen at quit written to " << png << "\n";
    }
  }

  // The empty YearFile of `year`, as the generator makes it.
  void MakeYearFile(int year) {
    std::ofstream out(YearFile(year), std::ios::binary);
    const auto empty = storage::EmptyRecord();
    for (int i = 0; i < storage::GeneratedRecordCount(year); ++i)
      out.write(reinterpret_cast<const char*>(empty.data()),
                static_cast<std::streamsize>(empty.size()));
  }
  // Writes one line into an existing YearFile.
  void PutLine(int day, int month, int year, int line, std::string_view text,
               std::string_view amount) {
    std::fstream io(YearFile(year), std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(storage::RecordNumber(day, month, year, line)) *
             static_cast<std::streamoff>(storage::kRecordSize));
    const auto record = storage::FormRecord(text, amount);
    io.write(reinterpret_cast<const char*>(record.data()),
             static_cast<std::streamsize>(record.size()));
  }
  std::filesystem::path YearFile(int year) const { return folder_ / std::to_string(year); }
  // The bytes of the YearFile of `year` (empty when it is missing).
  Bytes FileBytes(int year) const { return test_support::ReadBytes(YearFile(year)); }
  // The Text stored in a line of the YearFile; "<none>" when the file ends before its record.
  std::string StoredText(int day, int month, int year, int line) const {
    const auto bytes = RecordOf(FileBytes(year), storage::RecordNumber(day, month, year, line));
    if (bytes.empty()) return "<none>";
    storage::LineRecord record{};
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return storage::SplitRecord(record).text.str();
  }

  // A fresh console starting on `date` and a diary on it (with `files` or the real file system).
  console::ScriptedConsole& StartConsole(console::SystemDate date,
                                         std::int64_t time_of_day_ms = 12LL * 3600 * 1000) {
    console_ = std::make_unique<console::ScriptedConsole>(date, time_of_day_ms);
    pause_screens_.clear();
    quit_from_pause_ = 0;
    MakeDiary(*console_);
    return *console_;
  }
  // As StartConsole, keeping a copy of the screen at the start of every pause, so a test sees
  // what stood there while the diary waited: the title, an ErrorFlash message.
  console::ScriptedConsole& StartConsoleWithSnapshots(console::SystemDate date,
                                                      std::int64_t time_of_day_ms = 12LL * 3600 *
                                                                                    1000) {
    StartConsole(date, time_of_day_ms);
    con().SetBeforePause([this] {
      const int duration_ms = con().Events().back().value;  // the pause just begun
      pause_screens_.push_back({duration_ms, con().surface()});
      if (quit_from_pause_ > 0 && static_cast<int>(pause_screens_.size()) >= quit_from_pause_) {
        con().AdvanceTime(duration_ms);  // the pause runs its course, then the quit arrives
        throw console::QuitRequested{};
      }
    });
    return *console_;
  }
  // From the n-th pause on (1-based) every pause ends with a quit request, as when the window
  // is closed while the diary waits (after StartConsoleWithSnapshots).
  void QuitFromPause(int n) { quit_from_pause_ = n; }
  // The diary on `console`, with a journal of its own in the test's state folder; what it
  // reports goes to reports_.
  void MakeDiary(console::DiaryConsole& console) {
    journal_ = std::make_unique<storage::Journal>(journal_files_ref());
    diary_ = std::make_unique<Diary>(console, files_ref(), folder_, journal_.get());
    reports_.clear();
    diary_->SetReporter([this](std::string_view line) { reports_.emplace_back(line); });
  }
  // The screen at the start of the `nth` (0-based) pause of `duration_ms`, or null.
  const console::Surface* ScreenAtPause(int duration_ms, int nth = 0) const {
    for (const auto& shot : pause_screens_) {
      if (shot.duration_ms == duration_ms && nth-- == 0) return &shot.surface;
    }
    return nullptr;
  }

  // Runs the diary until the keys run out (a quit request) or Esc Esc; returns its exit code.
  int RunDiary() { return diary_->Run(); }

  void UseFileSystem(storage::FileSystem& fs) { override_files_ = &fs; }
  storage::FileSystem& files_ref() { return override_files_ ? *override_files_ : *files_; }
  // The journal's files for the diaries started from now on (the state folder's by default).
  void UseJournalFiles(storage::JournalFiles& files) { override_journal_files_ = &files; }
  void UseStateFolderJournalFiles() { override_journal_files_ = nullptr; }
  storage::JournalFiles& journal_files_ref() {
    if (override_journal_files_) return *override_journal_files_;
    if (!journal_files_) journal_files_ = storage::MakePosixJournalFiles(StateFolder());
    return *journal_files_;
  }
  // The state folder of the test: not there before the first line is journaled.
  std::filesystem::path StateFolder() const { return root_ / "state" / "diarix"; }
  std::filesystem::path JournalPath() const { return StateFolder() / storage::kJournalName; }
  std::filesystem::path RescuePath() const { return StateFolder() / storage::kRescueName; }

  // The header as a diary started on `date` shows it: the yellow pixels of the top box of a
  // diary run on an empty drives folder of its own until its first key.
  std::vector<bool> ReferenceHeader(console::SystemDate date) {
    const test_support::TemporaryFolder drives("reference", root_);
    const auto folder = drives.path() / "drive_c" / "diarix";
    std::filesystem::create_directories(folder);
    console::ScriptedConsole fresh(date);
    Diary other(fresh, *files_, folder);
    other.Run();
    return HeaderMask(*fresh.ScreenAtQuit());
  }

  console::ScriptedConsole& con() { return *console_; }
  Diary& diary() { return *diary_; }
  const console::Surface& screen() { return *console_->ScreenAtQuit(); }
  // Bitmap-font text on the screen at quit (see console::BitmapTextAt).
  std::string TextAt(int x, int y, int colour, int length) {
    return console::BitmapTextAt(screen(), x, y, colour, length);
  }

  test_support::TemporaryFolder temp_;
  std::filesystem::path root_;
  std::filesystem::path folder_;
  std::unique_ptr<storage::FileSystem> files_;
  storage::FileSystem* override_files_ = nullptr;
  std::unique_ptr<storage::JournalFiles> journal_files_;
  storage::JournalFiles* override_journal_files_ = nullptr;
  std::unique_ptr<storage::Journal> journal_;
  std::vector<std::string> reports_;
  std::unique_ptr<console::ScriptedConsole> console_;
  struct PauseScreen {
    int duration_ms;
    console::Surface surface;
  };
  std::vector<PauseScreen> pause_screens_;
  int quit_from_pause_ = 0;
  std::unique_ptr<Diary> diary_;
};

}  // namespace diary::testing
