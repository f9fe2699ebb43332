// SPDX-License-Identifier: MIT
#include "tests/support/dates.h"

#include <chrono>
#include <cstdint>

namespace test_support {

// Builds console dates for tests, with std::chrono working out the weekday from the calendar, and
// folds a date into one number, so 5 March 1990 becomes 19900305.
console::SystemDate Date(int day, int month, int year) {
  namespace ch = std::chrono;
  const ch::weekday weekday{ch::sys_days{ch::year{year} / month / day}};
  return {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
          static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(weekday.c_encoding())};
}

int Yyyymmdd(const console::SystemDate& date) {
  return date.year * 10000 + date.month * 100 + date.day;
}

}  // namespace test_support
