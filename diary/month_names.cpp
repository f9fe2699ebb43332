// SPDX-License-Identifier: MIT
#include "diary/month_names.h"

#include "basics/translation.h"

namespace diary {
namespace {

// Gives a month's name, alone or with its year, in the user's language; the table holds the
// English names, and each call looks up the translation.
constexpr const char* kMonthNames[] = {
    basics::TrNoop("January"), basics::TrNoop("February"), basics::TrNoop("March"),
    basics::TrNoop("April"),   basics::TrNoop("May"),      basics::TrNoop("June"),
    basics::TrNoop("July"),    basics::TrNoop("August"),   basics::TrNoop("September"),
    basics::TrNoop("October"), basics::TrNoop("November"), basics::TrNoop("December")};

}  // namespace

std::string MonthName(int month) {
  // The table starts at 0, so month 3 reads entry 2; the range test keeps 0 or 13 from indexing
  // it.
  return month >= 1 && month <= 12 ? std::string(basics::Tr(kMonthNames[month - 1]))
                                   : basics::Fill(basics::Tr("month {1}"), {std::to_string(month)});
}

std::string MonthAndYear(int month, int year) {
  // TRANSLATORS: a month's name and its year ("March 1990").
  return basics::Fill(basics::Tr("{1} {2}"), {MonthName(month), std::to_string(year)});
}

}  // namespace diary
