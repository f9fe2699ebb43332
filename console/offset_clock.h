// SPDX-License-Identifier: MIT
#pragma once
// The diary's system date: the computer's local date plus a day offset. Setting the date only
// moves the offset, so the computer's own clock is never changed (that needs root and would
// disturb every other program), the time of day runs on and midnight still advances the date.

#include <chrono>
#include <cstdint>
#include <functional>

#include "console/console.h"

namespace console {

class OffsetClock {
 public:
  // Reads the computer's local date; replaceable so that tests can pass midnight.
  using LocalDateSource = std::function<std::chrono::year_month_day()>;

  OffsetClock();
  explicit OffsetClock(LocalDateSource local_date);

  SystemDate Get() const;
  // A date that does not exist (13th month, 30 February) leaves the date as it was, as the
  // DOS call refused it.
  void Set(std::uint16_t year, std::uint16_t month, std::uint16_t day);

 private:
  LocalDateSource local_date_;
  std::chrono::days offset_{0};
};

// The computer's local date now.
std::chrono::year_month_day LocalDateNow();

}  // namespace console
