// SPDX-License-Identifier: MIT
#include "calendar/date_header.h"

#include <array>
#include <string_view>

namespace calendar {
namespace {

// Sunday stands first because weekday 0 indexes it; another order would put wrong names in the
// header.
constexpr std::array<std::string_view, 7> kWeekdayNames = {
    "Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};

}  // namespace

std::string BuildDateHeader(int year, int month, int day, int weekday) {
  // Adding 7 before the second remainder brings negative weekdays into 0..6 too: -1 becomes 6,
  // Samstag.
  std::string header(kWeekdayNames[static_cast<std::size_t>((weekday % 7 + 7) % 7)]);
  header += ", ";
  header += std::to_string(day);
  header += '.';
  if (month < 10) header += ' ';
  header += std::to_string(month);
  header += '.';
  header += std::to_string(year);
  return header;
}

}  // namespace calendar
