// SPDX-License-Identifier: MIT
#include "console/offset_clock.h"

#include <ctime>
#include <utility>

namespace console {

std::chrono::year_month_day LocalDateNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // std::tm counts years from 1900 and months from 0, so 124 and 1 become February 2024.
  return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

OffsetClock::OffsetClock() : OffsetClock(&LocalDateNow) {}

OffsetClock::OffsetClock(LocalDateSource local_date) : local_date_(std::move(local_date)) {}

SystemDate OffsetClock::Get() const {
  // Whole days are added to a serial day count, so month ends carry by themselves: 31 January plus
  // 1 gives 1 February.
  const std::chrono::sys_days shown = std::chrono::sys_days{local_date_()} + offset_;
  const std::chrono::year_month_day date{shown};
  const std::chrono::weekday weekday{shown};
  // The weekday runs from 0 for Sunday to 6 for Saturday.
  return SystemDate{static_cast<std::uint16_t>(static_cast<int>(date.year())),
                    static_cast<std::uint16_t>(static_cast<unsigned>(date.month())),
                    static_cast<std::uint16_t>(static_cast<unsigned>(date.day())),
                    static_cast<std::uint16_t>(weekday.c_encoding())};
}

void OffsetClock::Set(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
  const std::chrono::year_month_day wanted{std::chrono::year{year}, std::chrono::month{month},
                                           std::chrono::day{day}};
  // Must precede the conversion to sys_days, which would turn 30 February 2023 into 2 March.
  if (!wanted.ok()) return;
  // Measured from the unshifted local date, so a new setting replaces the old offset: 7 May wanted
  // on 10 May gives -3.
  offset_ = std::chrono::sys_days{wanted} - std::chrono::sys_days{local_date_()};
}

}  // namespace console
