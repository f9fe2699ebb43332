// SPDX-License-Identifier: MIT
#pragma once
// A whole diary on the scripted console, with its YearFiles in a fresh temporary drives folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "diary/diary.h"
#include "storage/file_system.h"
#include "storage/journal.h"
#include "storage/journal_files.h"
#include "storage/year_file.h"
#include "tests/support/scripted_console.h"

namespace diary::testing {

inline constexpr std::uint8_t kEsc = 27;
inline constexpr std::uint8_t kEnter = 13;
// BIOS scan codes of the extended keys the diary uses.
// Forwards everything to a ScriptedConsole and keeps a copy of the screen at the start of every
// Pause, so a test sees what stood there while the diary waited: the title, an ErrorFlash message.
class PauseSnapshotConsole final : public console::DiaryConsole {
 public:
  struct Snapshot {
    int duration_ms;
    console::Surface surface;
  };
  explicit PauseSnapshotConsole(console::ScriptedConsole& inner) : inner_(inner) {}
  const std::vector<Snapshot>& Snapshots() const { return snapshots_; }

  std::uint8_t ReadKey() override { return inner_.ReadKey(); }
  void SoundOn(int frequency_hz) override { inner_.SoundOn(frequency_hz); }
  void SoundOff() override { inner_.SoundOff(); }
  void Pause(int duration_ms) override {
    snapshots_.push_back({duration_ms, inner_.surface()});
    inner_.Pause(duration_ms);
    if (quit_from_pause_ > 0 && static_cast<int>(snapshots_.size()) >= quit_from_pause_)
      throw console::QuitRequested{};
  }
  // From the n-th pause on (1-based) every pause ends with a quit request, as when the window
  // is closed while the diary waits.
  void QuitFromPause(int n) { quit_from_pause_ = n; }
  void ClearText() override { inner_.ClearText(); }
  void MoveTextCursor(int column, int row) override { inner_.MoveTextCursor(column, row); }
  void WriteText(std::string_view bytes) override { inner_.WriteText(bytes); }
  void WriteLineEnd() override { inner_.WriteLineEnd(); }
  void SetTextColor(int colour) override { inner_.SetTextColor(colour); }
  void OpenGraphics() override { inner_.OpenGraphics(); }
  void CloseGraphics() override { inner_.CloseGraphics(); }
  void ClearScreen() override { inner_.ClearScreen(); }
  void SetBackground(int colour) override { inner_.SetBackground(colour); }
  void SetColor(int colour) override { inner_.SetColor(colour); }
  void SetLineStyle(console::LineStyle style) override { inner_.SetLineStyle(style); }
  void DrawLine(int x1, int y1, int x2, int y2) override { inner_.DrawLine(x1, y1, x2, y2); }
  void DrawRectangle(int x1, int y1, int x2, int y2) override {
    inner_.DrawRectangle(x1, y1, x2, y2);
  }
  void SetFill(console::FillPattern pattern, int colour) override {
    inner_.SetFill(pattern, colour);
  }
  void FillBar(int x1, int y1, int x2, int y2) override { inner_.FillBar(x1, y1, x2, y2); }
  void SetTextStyle(console::Font font, console::TextDirection direction, int size) override {
    inner_.SetTextStyle(font, direction, size);
  }
  void DrawText(int x, int y, std::string_view bytes) override { inner_.DrawText(x, y, bytes); }
  void MoveTo(int x, int y) override { inner_.MoveTo(x, y); }
  int CurrentX() const override { return inner_.CurrentX(); }
  int CurrentY() const override { return inner_.CurrentY(); }
  void SetBreakChecking(bool enabled) override { inner_.SetBreakChecking(enabled); }
  console::SystemDate GetSystemDate() override { return inner_.GetSystemDate(); }
  void SetSystemDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) override {
    inner_.SetSystemDate(year, month, day);
  }
  basics::IoResult OpenPrinter() override { return inner_.OpenPrinter(); }
  basics::IoResult WritePrinter(std::string_view bytes) override {
    return inner_.WritePrinter(bytes);
  }
  basics::IoResult ClosePrinter() override { return inner_.ClosePrinter(); }
  void BeginPrintJob() override { inner_.BeginPrintJob(); }
  basics::IoResult EndPrintJob() override { return inner_.EndPrintJob(); }

 private:
  console::ScriptedConsole& inner_;
  std::vector<Snapshot> snapshots_;
  int quit_from_pause_ = 0;
};

inline constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF10 = 68,
                              kHome = 71, kUp = 72, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                              kInsert = 82, kDelete = 83, kAltF3 = 106;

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

inline int CountTone(const std::vector<console::Tone>& tones, console::Tone tone) {
  return static_cast<int>(std::count(tones.begin(), tones.end(), tone));
}

class DiaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("diarix-test-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    folder_ = root_ / "drive_c" / "diarix";
    std::filesystem::create_directories(folder_);
    files_ = storage::MakePosixFileSystem();
  }
  void TearDown() override {
    if (HasFailure() && console_ && console_->ScreenAtQuit()) {
      const auto png = root_.string() + ".png";
      console::WritePng(*console_->ScreenAtQuit(), png);
      std::cerr << "screen at quit written to " << png << "\n";
    }
    std::filesystem::remove_all(root_);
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
  std::vector<std::uint8_t> FileBytes(int year) const {
    std::ifstream in(YearFile(year), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // A fresh console starting on `date` and a diary on it (with `files` or the real file system).
  console::ScriptedConsole& StartConsole(console::SystemDate date,
                                         std::int64_t time_of_day_ms = 12LL * 3600 * 1000) {
    console_ = std::make_unique<console::ScriptedConsole>(date, time_of_day_ms);
    MakeDiary(*console_);
    return *console_;
  }
  // As StartConsole, with the diary on a PauseSnapshotConsole around the scripted console.
  console::ScriptedConsole& StartConsoleWithSnapshots(console::SystemDate date,
                                                      std::int64_t time_of_day_ms = 12LL * 3600 *
                                                                                    1000) {
    console_ = std::make_unique<console::ScriptedConsole>(date, time_of_day_ms);
    snapshots_ = std::make_unique<PauseSnapshotConsole>(*console_);
    MakeDiary(*snapshots_);
    return *console_;
  }
  // The diary on `console`, with a journal of its own in the test's state folder; what it
  // reports goes to reports_.
  void MakeDiary(console::DiaryConsole& console) {
    journal_ = std::make_unique<storage::Journal>(journal_files_ref());
    diary_ = std::make_unique<Diary>(console, files_ref(), folder_, journal_.get());
    reports_.clear();
    diary_->SetReporter([this](std::string_view line) { reports_.emplace_back(line); });
  }
  PauseSnapshotConsole& snapshots() { return *snapshots_; }
  // The screen at the start of the `nth` (0-based) pause of `duration_ms`, or null.
  const console::Surface* ScreenAtPause(int duration_ms, int nth = 0) const {
    if (!snapshots_) return nullptr;
    for (const auto& snapshot : snapshots_->Snapshots()) {
      if (snapshot.duration_ms == duration_ms && nth-- == 0) return &snapshot.surface;
    }
    return nullptr;
  }

  // Runs the diary until the keys run out (a quit request) or Esc Esc; returns its exit code.
  int RunDiary() { return diary_->Run(); }

  void UseFileSystem(storage::FileSystem& fs) { override_files_ = &fs; }
  storage::FileSystem& files_ref() { return override_files_ ? *override_files_ : *files_; }
  // The journal's files for the diaries started from now on (the state folder's by default).
  void UseJournalFiles(storage::JournalFiles& files) { override_journal_files_ = &files; }
  storage::JournalFiles& journal_files_ref() {
    if (override_journal_files_) return *override_journal_files_;
    if (!journal_files_) journal_files_ = storage::MakePosixJournalFiles(StateFolder());
    return *journal_files_;
  }
  // The state folder of the test: not there before the first line is journaled.
  std::filesystem::path StateFolder() const { return root_ / "state" / "diarix"; }
  std::filesystem::path JournalPath() const { return StateFolder() / storage::kJournalName; }
  std::filesystem::path RescuePath() const { return StateFolder() / storage::kRescueName; }

  console::ScriptedConsole& con() { return *console_; }
  Diary& diary() { return *diary_; }
  const console::Surface& screen() { return *console_->ScreenAtQuit(); }
  // Bitmap-font text on the screen at quit (see console::BitmapTextAt).
  std::string TextAt(int x, int y, int colour, int length) {
    return console::BitmapTextAt(screen(), x, y, colour, length);
  }

  std::filesystem::path root_;
  std::filesystem::path folder_;
  std::unique_ptr<storage::FileSystem> files_;
  storage::FileSystem* override_files_ = nullptr;
  std::unique_ptr<storage::JournalFiles> journal_files_;
  storage::JournalFiles* override_journal_files_ = nullptr;
  std::unique_ptr<storage::Journal> journal_;
  std::vector<std::string> reports_;
  std::unique_ptr<console::ScriptedConsole> console_;
  std::unique_ptr<PauseSnapshotConsole> snapshots_;
  std::unique_ptr<Diary> diary_;
};

}  // namespace diary::testing
