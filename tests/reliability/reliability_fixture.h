// SPDX-License-Identifier: MIT
#pragma once
// What the reliability tests share: the whole diary on the scripted console (the diary fixture),
// plus ways to read what a run left behind: the error flashes it showed, its 440 Hz
// confirmations, and the records of a YearFile.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "diary/diary_fixture.h"
#include "storage/year_file.h"
#include "tests/support/scripted_console.h"

namespace diary::testing {

inline console::SystemDate Date(int day, int month, int year) {
  namespace ch = std::chrono;
  const ch::weekday weekday{ch::sys_days{ch::year{year} / month / day}};
  return {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
          static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(weekday.c_encoding())};
}

// Whether record `number` is the same in both files (false when either ends before it).
inline bool SameRecord(const Bytes& a, const Bytes& b, int number) {
  const auto at = static_cast<std::size_t>(number) * storage::kRecordSize;
  if (at + storage::kRecordSize > a.size() || at + storage::kRecordSize > b.size()) return false;
  return std::equal(a.begin() + static_cast<std::ptrdiff_t>(at),
                    a.begin() + static_cast<std::ptrdiff_t>(at + storage::kRecordSize),
                    b.begin() + static_cast<std::ptrdiff_t>(at));
}

// Error flashes in the event log: SoundOn 200, a 500 ms pause, SoundOff, then a 4000 ms pause.
inline int CountErrorFlashes(const std::vector<console::ConsoleEvent>& events) {
  using Kind = console::ConsoleEvent::Kind;
  int flashes = 0;
  for (std::size_t i = 0; i + 3 < events.size(); ++i) {
    if (events[i].kind == Kind::kSoundOn && events[i].value == 200 &&
        events[i + 1].kind == Kind::kPause && events[i + 1].value == 500 &&
        events[i + 2].kind == Kind::kSoundOff && events[i + 3].kind == Kind::kPause &&
        events[i + 3].value == 4000)
      ++flashes;
  }
  return flashes;
}

// The last date the diary set (yyyymmdd), 0 when it never set one.
inline int LastDateSet(const std::vector<console::ConsoleEvent>& events) {
  for (auto it = events.rbegin(); it != events.rend(); ++it)
    if (it->kind == console::ConsoleEvent::Kind::kSetSystemDate) return it->value;
  return 0;
}

class ReliabilityTest : public DiaryTest {
 protected:
  // The drives folder goes into memory where the machine has a tmpfs for it: these tests save
  // thousands of months, and each save waits for its fsync.
  void SetUp() override {
    DiaryTest::SetUp();
    const std::filesystem::path shm = "/dev/shm";
    std::error_code error;
    if (!std::filesystem::is_directory(shm, error)) return;
    // A parameterised test's name holds a '/': the fixture's folder then lies one level down.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    if (name.find('/') != std::string::npos) {
      std::filesystem::remove_all(root_.parent_path(), error);
    } else {
      std::filesystem::remove_all(root_, error);
    }
    for (char& c : name) {
      if (c == '/') c = '-';
    }
    root_ = shm / ("diarix-reliability-" + std::to_string(::getpid()) + "-" + name);
    folder_ = root_ / "drive_c" / "diarix";
    std::filesystem::remove_all(root_, error);
    std::filesystem::create_directories(folder_, error);
    if (error) {  // keep the fixture's own folder
      DiaryTest::SetUp();
    }
  }
  // The messages that stood in the flash slot during each 4-second pause, in order.
  std::vector<std::string> FlashMessages() const {
    std::vector<std::string> messages;
    for (int i = 0;; ++i) {
      const console::Surface* shown = ScreenAtPause(4000, i);
      if (!shown) break;
      messages.push_back(console::BitmapTextAt(*shown, 556, 184, console::kYellow, 9));
    }
    return messages;
  }
  // The bytes of the YearFile of `year` (empty when it is missing), read in one piece.
  Bytes ReadYearFile(int year) const {
    std::ifstream in(YearFile(year), std::ios::binary | std::ios::ate);
    if (!in) return {};
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }
  // Writes `bytes` as the YearFile of `year`.
  void WriteYearFile(int year, const Bytes& bytes) {
    std::ofstream out(YearFile(year), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // Queues an extended key.
  void Extended(std::uint8_t scan_code) { con().QueueExtended(scan_code); }
  // Queues an edit of the line under the LineCursor: Enter, the text, Enter.
  void TypeLine(std::string_view text) {
    con().QueueKey(kEnter);
    con().QueueKeys(text);
    con().QueueKey(kEnter);
  }
};

}  // namespace diary::testing
