// SPDX-License-Identifier: MIT
#pragma once
// Day numbers: a continuous count of days (the Julian day number minus 2440000) held in a double,
// so that stepping a day, finding a month's first day and measuring a year are additions and
// subtractions. Shared by the diary and the year file generator.

#include <optional>
#include <string>

namespace calendar {

// The distance between a Julian day number and a day number.
inline constexpr double kDayNumberOffset = 2440000;
// The last Julian-calendar count left on the Julian side of the calendar reform
// (15 October 1582); every later date is converted as a Gregorian date.
inline constexpr double kReformSwitch = 2299171;

// The whole part of x with the fraction dropped toward zero, then one less for a negative result
// (2.75 gives 2, -2.5 gives -3). Every argument the conversions pass is positive, so there it is
// the floor.
double IntegerPart(double x);

// The day number of (day, month, year). A day beyond the month's length counts on into the next
// month (31 February 1990 is 3 March 1990), which the diary's date check relies on. Dates up to
// and including 15 October 1582 have none: the calendar cannot count them.
std::optional<double> DateToDayNumber(double day, double month, double year);

// The Julian day number of the same date, as the generator counts the days of a year; same domain.
std::optional<double> DateToJulianDay(double day, double month, double year);

struct CalendarDate {
  double day = 0;
  double month = 0;
  double year = 0;
  std::string year_text;  // the year right-aligned in 4 characters, no decimals
};

// The Gregorian date of day number n, with the year's text (the name of its year file).
CalendarDate DayNumberToDate(double n);

// The weekday of day number n, 0 = Sunday.
int WeekdayOfDayNumber(double n);

}  // namespace calendar
