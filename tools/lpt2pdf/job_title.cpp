// SPDX-License-Identifier: MIT
#include "tools/lpt2pdf/job_title.h"

#include <regex>
#include <set>
#include <tuple>

namespace lpt2pdf {

std::string JobTitle(std::string_view job) {
  // The heading: the large font, blanks, then the date header "Montag, 24.12.1990", whose month
  // has a blank in front below 10 ("Dienstag, 6. 3.1990").
  static const std::regex kHeading(
      "\x1b\\(s72V *[A-Za-z]+, +([0-9]{1,2})\\. ?([0-9]{1,2})\\.([0-9]{4})");
  std::set<std::tuple<int, int, int>> days;  // year, month, day
  for (std::cregex_iterator it(job.data(), job.data() + job.size(), kHeading), end; it != end;
       ++it) {
    days.emplace(std::stoi((*it)[3]), std::stoi((*it)[2]), std::stoi((*it)[1]));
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
