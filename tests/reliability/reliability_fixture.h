// SPDX-License-Identifier: MIT
#pragma once
// What the reliability tests share: the whole diary on the scripted console (the diary fixture),
// plus ways to read what a run left behind: the error flashes it showed, its 440 Hz
// confirmations, and the records of a YearFile.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diary/diary_fixture.h"
#include "storage/year_file.h"
#include "tests/support/file_contents.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temporary_folder.h"

namespace diary::testing {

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
  ReliabilityTest() : DiaryTest(test_support::MemoryTemporaryBase()) {}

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
  // Writes `bytes` as the YearFile of `year`.
  void WriteYearFile(int year, const Bytes& bytes) {
    test_support::WriteBytes(YearFile(year), bytes);
  }
  // Queues an extended key.
  void Extended(std::uint8_t scan_code) { con().QueueExtended(scan_code); }
  // Queues an edit of the line under the line cursor: Enter, the text, Enter.
  void TypeLine(std::string_view text) {
    con().QueueKey(kEnter);
    con().QueueKeys(text);
    con().QueueKey(kEnter);
  }
};

}  // namespace diary::testing
