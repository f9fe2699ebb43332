#pragma once
// A whole diary on the scripted console, with its YearFiles in a fresh temporary drives folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <iostream>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/scripted_console.h"
#include "diary/diary.h"
#include "storage/file_system.h"
#include "storage/year_file.h"

namespace diary::testing {

inline constexpr std::uint8_t kEsc = 27;
inline constexpr std::uint8_t kEnter = 13;
// BIOS scan codes of the extended keys the diary uses.
inline constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64,
                              kF10 = 68, kHome = 71, kUp = 72, kLeft = 75, kRight = 77, kEnd = 79,
                              kDown = 80, kInsert = 82, kDelete = 83, kAltF3 = 106;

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
      out.write(reinterpret_cast<const char*>(empty.data()), static_cast<std::streamsize>(empty.size()));
  }
  // Writes one line into an existing YearFile.
  void PutLine(int day, int month, int year, int line, std::string_view text,
               std::string_view amount) {
    std::fstream io(YearFile(year), std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(storage::RecordNumber(day, month, year, line)) *
             static_cast<std::streamoff>(storage::kRecordSize));
    const auto record = storage::FormRecord(text, amount);
    io.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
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
    diary_ = std::make_unique<Diary>(*console_, files_ref(), folder_);
    return *console_;
  }
  // Runs the diary until the keys run out (a quit request) or Esc Esc; returns its exit code.
  int RunDiary() { return diary_->Run(); }

  void UseFileSystem(storage::FileSystem& fs) { override_files_ = &fs; }
  storage::FileSystem& files_ref() { return override_files_ ? *override_files_ : *files_; }

  console::ScriptedConsole& con() { return *console_; }
  Diary& diary() { return *diary_; }
  const console::Surface& screen() { return *console_->ScreenAtQuit(); }

  std::filesystem::path root_;
  std::filesystem::path folder_;
  std::unique_ptr<storage::FileSystem> files_;
  storage::FileSystem* override_files_ = nullptr;
  std::unique_ptr<console::ScriptedConsole> console_;
  std::unique_ptr<Diary> diary_;
};

}  // namespace diary::testing
