// SPDX-License-Identifier: MIT
#pragma once
// The system date as the diary reads and sets it.

#include <cstdint>

namespace console {

struct SystemDate {
  std::uint16_t year = 0;
  std::uint16_t month = 0;    // 1..12
  std::uint16_t day = 0;      // 1..31
  std::uint16_t weekday = 0;  // 0 = Sunday
  friend bool operator==(const SystemDate&, const SystemDate&) = default;
};

class SystemClock {
 public:
  virtual ~SystemClock() = default;

  // Today, as the diary takes it at start-up and when it looks for midnight.
  virtual SystemDate GetSystemDate() = 0;
  // The diary's date commands set the day they show. The date reads as set from then on; the
  // time of day runs on. Result not tested.
  virtual void SetSystemDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) = 0;
};

}  // namespace console
