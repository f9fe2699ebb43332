// SPDX-License-Identifier: MIT
#include "calendar/day_numbers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <tuple>

namespace calendar {
namespace {

namespace chr = std::chrono;

// Days from 1 January 1970 (JDN 2440588) to 23 May 1968 (DayNumber 0).
constexpr long kEpochDayNumber = 588;

// An independent reference: the DayNumber of a date by std::chrono's civil calendar.
double ReferenceDayNumber(const chr::year_month_day& date) {
  // The chrono count starts at 1 January 1970, so the constant moves it to the DayNumber origin: 1
  // January 1990 is day 7305 there, and 7305 + 588 = 7893.
  return static_cast<double>(chr::sys_days(date).time_since_epoch().count() + kEpochDayNumber);
}

// Takes day, month, year in the same order as DateToDayNumber. The result may be a date that does
// not exist, such as 31 April, which ok() then reports.
chr::year_month_day Ymd(int day, int month, int year) {
  return chr::year(year) / chr::month(static_cast<unsigned>(month)) /
         chr::day(static_cast<unsigned>(day));
}

TEST(IntegerPart, DropsTheFractionThenStepsDownBelowZero) {
  EXPECT_EQ(IntegerPart(2.75), 2);
  EXPECT_EQ(IntegerPart(0.5), 0);
  EXPECT_EQ(IntegerPart(-2.5), -3);
  EXPECT_EQ(IntegerPart(7.0), 7);
}

// The back_ fields are separate from the input because a day past the end of its month comes back
// as a different date.
struct DateCase {
  int day, month, year;
  double day_number;
  int back_day, back_month, back_year;
};

// Nonexistent dates run on into the next month: 29 February and 1 March 1990 share the number
// 7952, and 31 February gives 7954, which comes back as 3 March. The last row shows that numbers
// before 23 May 1968 are negative.
TEST(DayNumbers, EdgeCasesConvertAndComeBack) {
  const DateCase cases[] = {
      {23, 5, 1968, 0, 23, 5, 1968},         {1, 1, 1980, 4240, 1, 1, 1980},
      {1, 1, 1990, 7893, 1, 1, 1990},        {28, 2, 1990, 7951, 28, 2, 1990},
      {1, 3, 1990, 7952, 1, 3, 1990},        {29, 2, 1990, 7952, 1, 3, 1990},
      {31, 2, 1990, 7954, 3, 3, 1990},       {31, 4, 1990, 8013, 1, 5, 1990},
      {29, 2, 1996, 10143, 29, 2, 1996},     {31, 12, 1999, 11544, 31, 12, 1999},
      {29, 2, 2000, 11604, 29, 2, 2000},     {30, 2, 2000, 11605, 1, 3, 2000},
      {1, 1, 2001, 11911, 1, 1, 2001},       {28, 2, 2100, 48128, 28, 2, 2100},
      {29, 2, 2100, 48129, 1, 3, 2100},      {31, 12, 2100, 48434, 31, 12, 2100},
      {16, 10, 1582, -140838, 16, 10, 1582},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.day) + "." + std::to_string(c.month) + "." +
                 std::to_string(c.year));
    const auto number = DateToDayNumber(c.day, c.month, c.year);
    // The number is dereferenced below, which is undefined for an empty optional, so the test must
    // stop here if there is none.
    ASSERT_TRUE(number.has_value());
    EXPECT_EQ(*number, c.day_number);
    const CalendarDate back = DayNumberToDate(*number);
    EXPECT_EQ(back.day, c.back_day);
    EXPECT_EQ(back.month, c.back_month);
    EXPECT_EQ(back.year, c.back_year);
  }
}

// Both conversions must draw the same boundary: 15 October 1582 is still refused, and 16 October
// is the first date here that gets a number.
TEST(DayNumbers, JulianSideOfTheReformHasNoNumber) {
  for (const auto& [day, month, year] :
       {std::tuple{15, 10, 1582}, {4, 10, 1582}, {1, 1, 1000}, {31, 12, 1581}, {1, 1, 0}}) {
    SCOPED_TRACE(std::to_string(day) + "." + std::to_string(month) + "." + std::to_string(year));
    EXPECT_EQ(DateToDayNumber(day, month, year), std::nullopt);
    EXPECT_EQ(DateToJulianDay(day, month, year), std::nullopt);
  }
  EXPECT_EQ(DateToJulianDay(16, 10, 1582), 2299162);
}

TEST(DayNumbers, JulianDayCountsTheGeneratorsDays) {
  const auto first = DateToJulianDay(1, 1, 1990);
  const auto last = DateToJulianDay(2, 1, 1991);
  ASSERT_TRUE(first && last);
  EXPECT_EQ(*first, 2447893);
  EXPECT_EQ(*last, 2448259);
  // Both end dates count, hence the + 1: 365 days of 1990 and two of January 1991 make 367.
  EXPECT_EQ(*last - *first + 1, 367);
}

// The loop uses ASSERT throughout, so a broken conversion stops at the first bad date instead of
// reporting tens of thousands of them.
TEST(DayNumbers, EveryDayOf1980To2100RoundTripsWithConsecutiveNumbers) {
  std::optional<double> previous;
  const chr::sys_days end = chr::sys_days(Ymd(31, 12, 2100));
  for (chr::sys_days day = chr::sys_days(Ymd(1, 1, 1980)); day <= end; day += chr::days(1)) {
    const chr::year_month_day date(day);
    // A chrono day or month converts explicitly to unsigned only, so reaching int takes two casts.
    const int d = static_cast<int>(static_cast<unsigned>(date.day()));
    const int m = static_cast<int>(static_cast<unsigned>(date.month()));
    const int y = static_cast<int>(date.year());
    const auto number = DateToDayNumber(d, m, y);
    ASSERT_TRUE(number.has_value()) << d << "." << m << "." << y;
    ASSERT_EQ(*number, ReferenceDayNumber(date)) << d << "." << m << "." << y;
    // The first day has no predecessor, so the check for consecutive numbers begins with 2 January
    // 1980.
    if (previous) {
      ASSERT_EQ(*number, *previous + 1) << d << "." << m << "." << y;
    }
    previous = number;
    // The two counts differ by a fixed offset: 1 January 1990 is 7893 in one and 2447893 in the
    // other.
    ASSERT_EQ(DateToJulianDay(d, m, y), *number + kDayNumberOffset);

    const CalendarDate back = DayNumberToDate(*number);
    ASSERT_EQ(back.day, d);
    ASSERT_EQ(back.month, m);
    ASSERT_EQ(back.year, y);
    ASSERT_EQ(back.year_text, std::to_string(y));
    ASSERT_EQ(WeekdayOfDayNumber(*number),
              static_cast<int>(chr::weekday(day).c_encoding()))  // 0 = Sunday
        << d << "." << m << "." << y;
  }
}

// The diary's date check: a day past the end of its month lands in the following month, so the
// round trip keeps the month exactly for real dates.
TEST(DayNumbers, RoundTripKeepsTheMonthExactlyForRealDates) {
  for (int year = 1980; year <= 2100; ++year) {
    for (int month = 1; month <= 12; ++month) {
      // Days 1 to 27 exist in every month, so only 28 to 31 can tell real dates from others.
      for (int day = 28; day <= 31; ++day) {
        const auto number = DateToDayNumber(day, month, year);
        ASSERT_TRUE(number.has_value());
        const bool real_date = Ymd(day, month, year).ok();
        // For 29 February 1990 the number comes back as March, so the months differ, and ok() is
        // false as well. The overrun is at most three days, so it cannot reach the same month
        // again.
        ASSERT_EQ(DayNumberToDate(*number).month == month, real_date)
            << day << "." << month << "." << year;
      }
    }
  }
}

TEST(DayNumbers, YearTextIsRightAlignedInFourCharacters) {
  EXPECT_EQ(DayNumberToDate(7893).year_text, "1990");
  // DayNumberToDate has no calendar switch: early years come out as Gregorian dates.
  const CalendarDate early = DayNumberToDate(ReferenceDayNumber(Ymd(1, 1, 999)));
  // The number came from the chrono reference because DateToDayNumber returns none for dates this
  // early.
  EXPECT_EQ(early.day, 1);
  EXPECT_EQ(early.month, 1);
  EXPECT_EQ(early.year, 999);
  // A year of three digits gets one leading blank to fill the four characters.
  EXPECT_EQ(early.year_text, " 999");
}

}  // namespace
}  // namespace calendar
