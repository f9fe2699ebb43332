// SPDX-License-Identifier: MIT
#include "calendar/day_numbers.h"

#include <cmath>
#include <cstdio>

namespace calendar {

double IntegerPart(double x) {
  double w = std::trunc(x);
  if (w < 0) w = w - 1;
  return w;
}

std::optional<double> DateToJulianDay(double day, double month, double year) {
  // Months counted from a March, so that the leap day ends a counting year.
  const double t = (year + 4800) * 12 + month - 3;
  const double a = (365 * t + 2 * (t - 12 * IntegerPart(t / 12)) + 7) / 12;
  const double julian_count = IntegerPart(a) + day + IntegerPart(t / 48) - 32083;
  // The switch compares the Julian-calendar count, not the Gregorian number; a comparison with
  // NaN fails too, so such an argument has no day number either.
  if (!(julian_count > kReformSwitch)) return std::nullopt;
  return IntegerPart(t / 4800) + julian_count - IntegerPart(t / 1200) + 38;
}

std::optional<double> DateToDayNumber(double day, double month, double year) {
  const auto julian_day = DateToJulianDay(day, month, year);
  if (!julian_day) return std::nullopt;
  return *julian_day - kDayNumberOffset;
}

namespace {

std::string YearText(double year) {
  char buffer[400];  // a double printed without decimals has at most 309 digits and a sign
  const int length = std::snprintf(buffer, sizeof buffer, "%4.0f", year);
  if (length < 0) return {};
  return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace

CalendarDate DayNumberToDate(double n) {
  // Fliegel and Van Flandern's conversion of a Julian day number into a Gregorian date.
  const double jd = n + kDayNumberOffset;
  double l = IntegerPart(jd + 0.5) + 68569;
  const double centuries = IntegerPart(4 * l / 146097);
  l = l - IntegerPart((146097 * centuries + 3) / 4);
  const double years = IntegerPart((l + 1) * 4000 / 1461001);
  l = l - IntegerPart(1461 * years / 4) + 31;
  const double j = IntegerPart(80 * l / 2447);
  CalendarDate date;
  date.day = l - IntegerPart(2447 * j / 80);
  l = IntegerPart(j / 11);
  date.month = j + 2 - 12 * l;
  date.year = 100 * (centuries - 49) + years + l;
  date.year_text = YearText(date.year);
  return date;
}

int WeekdayOfDayNumber(double n) {
  // Julian day number 0 was a Monday, so day number 0 (Julian day 2440000) was a Thursday.
  const auto whole = static_cast<long long>(IntegerPart(n));
  return static_cast<int>(((whole + 4) % 7 + 7) % 7);
}

}  // namespace calendar
