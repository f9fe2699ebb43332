// SPDX-License-Identifier: MIT
#include "console/number_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace console {
namespace {

struct RealCase {
  std::string text;
  double value;
  int error_position;
};

TEST(ParseReal, ReadsNumbersAndStopsAtTheFirstWrongCharacter) {
  const RealCase cases[] = {
      {" 12.5", 12.5, 0},
      {"12 ", 0, 3},
      {"1,5", 0, 2},
      {"-", 0, 2},
      {"", 0, 1},
      {"1e3", 1000, 0},
      {"   ", 0, 4},  // only blanks: nothing left to read
      {"\t1", 0, 1},  // only byte 32 counts as a blank
      {"5.", 5, 0},
      {".5", 0.5, 0},
      {"-.25", -0.25, 0},
      {".", 0, 0},
      {"+7", 7, 0},
      {"+-1", 0, 2},
      {"1.5.3", 0, 4},
      {"e5", 0, 1},
      {"2E+2", 200, 0},
      {"25e-1", 2.5, 0},
      {"1e", 0, 3},
      {"1e-", 0, 4},
      {"1e63", 1e63, 0},
      {"1e-63", 1e-63, 0},
      {"1e64", 0, 4},  // the exponent stops at the digit that takes it past 63
      {"1e-100", 0, 6},
      {"9999.99", 9999.99, 0},
      {"-1234.5", -1234.5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    const ParsedReal parsed = ParseReal(c.text);
    EXPECT_EQ(parsed.value, c.value);
    EXPECT_EQ(parsed.error_position, c.error_position);
  }
}

TEST(ParseReal, ZeroCarriesNoSign) {
  for (const char* text : {"-0", "-0.000", "-.", "-0e5"}) {
    SCOPED_TRACE(text);
    const ParsedReal parsed = ParseReal(text);
    EXPECT_EQ(parsed.error_position, 0);
    EXPECT_EQ(parsed.value, 0);
    EXPECT_FALSE(std::signbit(parsed.value));
  }
}

TEST(ParseReal, ValueBeyondTheFloatingRangeIsAnError) {
  // 400 integer digits: far above the largest double, although the exponent is in range.
  const std::string huge = std::string(400, '9') + "e10";
  const ParsedReal too_big = ParseReal(huge);
  EXPECT_EQ(too_big.value, 0);
  EXPECT_EQ(too_big.error_position, static_cast<int>(huge.size()) + 1);

  // Far below the smallest double: reads as 0, which is not an error.
  const std::string tiny = "0." + std::string(400, '0') + "1";
  const ParsedReal too_small = ParseReal(tiny);
  EXPECT_EQ(too_small.value, 0);
  EXPECT_EQ(too_small.error_position, 0);
}

struct IntegerCase {
  std::string text;
  std::int32_t value;
  int error_position;
};

TEST(ParseInteger, ReadsSignedDigitsToTheEnd) {
  const IntegerCase cases[] = {
      {" 5", 5, 0},
      {"5 ", 0, 2},
      {"", 0, 1},
      {"  ", 0, 3},
      {"+", 0, 2},
      {"-123", -123, 0},
      {"+07", 7, 0},
      {"1990", 1990, 0},
      {"19.0", 0, 3},
      {"1,90", 0, 2},
      {"1-90", 0, 2},
      {"-990", -990, 0},
      {"x1", 0, 1},
      {"2147483647", 2147483647, 0},
      {"-2147483648", -2147483647 - 1, 0},
      {"2147483648", 0, 10},  // the last digit takes it out of range
      {"-2147483649", 0, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    const ParsedInteger parsed = ParseInteger(c.text);
    EXPECT_EQ(parsed.value, c.value);
    EXPECT_EQ(parsed.error_position, c.error_position);
  }
}

struct FixedCase {
  double value;
  int width, decimals, capacity;
  std::string text;
};

TEST(FormatFixed, RoundsHalfUpFromTheExactDecimalExpansion) {
  const FixedCase cases[] = {
      {12.5, 8, 2, 10, "   12.50"},
      {0.125, 8, 2, 10, "    0.13"},    // half up, where printf's half-even gives 0.12
      {-0.004, 8, 2, 10, "   -0.00"},   // negative, even though every kept digit is 0
      {999.996, 8, 2, 10, " 1000.00"},  // the carry adds a digit
      {-1234567.891, 10, 2, 10, "-1234567.8"},
      {0, 8, 2, 10, "    0.00"},
      {-0.0, 8, 2, 10, "    0.00"},
      {0.005, 8, 2, 10, "    0.01"},  // exactly 0.005000000000000000104...
      {2.675, 8, 2, 10, "    2.67"},  // exactly 2.67499999999999982...
      {1.005, 8, 2, 10, "    1.00"},  // exactly 1.00499999999999989...
      {-9999.99, 8, 2, 10, "-9999.99"},
      {-12345.67, 10, 2, 10, " -12345.67"},
      {2.5, 1, 0, 10, "3"},
      {-2.5, 1, 0, 10, "-3"},
      {0.4, 1, 0, 10, "0"},
      {1234567890.126, 1, 2, 20, "1234567890.10"},  // only 11 significant digits survive
      {123456789012.345, 1, 2, 20, "123456789010.00"},
      {99999999999.5, 1, 0, 20, "100000000000"},
      {0.5, 1, 15, 20, "0.50000000000"},  // decimals above 11 count as 11
      {1e20, 1, 2, 30, "100000000000000000000.00"},
      {1.0, 12, 2, 10, "        1."},  // blanks first, then the cut to the capacity
      {12.5, 3, 2, 10, "12.50"},       // never cut to the width
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.width) + " " +
                 std::to_string(c.decimals) + " " + std::to_string(c.capacity));
    EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals, c.capacity), c.text);
  }
}

// Amounts go through both conversions on every redraw: a typed amount with two decimals must show
// exactly as typed.
TEST(FormatFixed, ShowsEveryTwoDecimalAmountAsTyped) {
  for (int cents = -999999; cents <= 999999; cents += 37) {
    const int whole = std::abs(cents) / 100;
    const int rest = std::abs(cents) % 100;
    const std::string typed = std::string(cents < 0 ? "-" : "") + std::to_string(whole) + "." +
                              (rest < 10 ? "0" : "") + std::to_string(rest);
    const ParsedReal parsed = ParseReal(typed);
    ASSERT_EQ(parsed.error_position, 0) << typed;
    ASSERT_EQ(FormatFixed(parsed.value, 1, 2, 10), typed);
  }
}

}  // namespace
}  // namespace console
