// SPDX-License-Identifier: MIT
#include "tools/lpt2pdf/job_title.h"

#include <optional>
#include <set>
#include <tuple>

namespace lpt2pdf {
namespace {

using Day = std::tuple<int, int, int>;  // year, month, day

constexpr std::string_view kLargeFont = "\x1b(s72V";

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reads the digits at `at` (between `fewest` and `most` of them) into `value`.
bool Number(std::string_view text, std::size_t& at, int fewest, int most, int& value) {
  value = 0;
  int count = 0;
  while (at < text.size() && IsDigit(text[at]) && count < most) {
    value = value * 10 + (text[at++] - '0');
    ++count;
  }
  return count >= fewest;
}

// The date header after the large font: blanks, the weekday, a comma and blanks, then
// "24.12.1990", whose month has a blank in front below 10 ("6. 3.1990").
std::optional<Day> HeadingDay(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  const std::size_t weekday = at;
  while (at < text.size() && IsLetter(text[at])) ++at;
  if (at == weekday || at >= text.size() || text[at++] != ',') return std::nullopt;
  while (at < text.size() && text[at] == ' ') ++at;
  int day = 0;
  int month = 0;
  int year = 0;
  if (!Number(text, at, 1, 2, day) || at >= text.size() || text[at++] != '.') return std::nullopt;
  if (at < text.size() && text[at] == ' ') ++at;
  if (!Number(text, at, 1, 2, month) || at >= text.size() || text[at++] != '.') {
    return std::nullopt;
  }
  if (!Number(text, at, 4, 4, year)) return std::nullopt;
  return Day{year, month, day};
}

}  // namespace

std::string JobTitle(std::string_view job) {
  std::set<Day> days;
  for (std::size_t at = job.find(kLargeFont); at != std::string_view::npos;
       at = job.find(kLargeFont, at + 1)) {
    if (const auto day = HeadingDay(job, at + kLargeFont.size())) days.insert(*day);
  }
  if (days.empty()) return "diarix";
  const auto [year, month, day] = *days.begin();
  if (days.size() == 1) {
    return "diarix " + std::to_string(day) + "." + std::to_string(month) + "." +
           std::to_string(year);
  }
  for (const auto& [other_year, other_month, other_day] : days) {
    if (other_year != year || other_month != month) return "diarix";
  }
  return "diarix " + std::to_string(month) + "." + std::to_string(year);
}

}  // namespace lpt2pdf
