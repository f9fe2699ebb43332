// SPDX-License-Identifier: MIT
#include "basics/number_conversions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace basics {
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
      // The exponent may go to 63 either way, the 6-byte real's range only to about E38.
      {"1e63", 0, 5},
      {"1e-63", 0, 0},
      {"1e38", 1e38, 0},
      {"1e64", 0, 4},  // the exponent stops at the digit that takes it past 63
      {"1e-100", 0, 6},
      {"9999.99", 9999.99, 0},
      {"-1234.5", -1234.5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    const ParsedReal parsed = ParseReal(c.text);
    // The nearest double to the decimal, held in 40 bits (none of these lies on a 40-bit tie).
    EXPECT_EQ(parsed.value, RoundToRealSignificand(c.value));
    EXPECT_EQ(parsed.error_position, c.error_position);
  }
}

// 1 + n x 2^-40: with 40 significant bits the values next to 1 are 1 + k x 2^-39.
double NearOne(double n) {
  return 1 + std::ldexp(n, -40);
}

TEST(RoundToRealSignificand, KeepsFortyBitsRoundingTiesToEven) {
  struct Case {
    const char* what;
    double value;
    double rounded;
  };
  const Case cases[] = {
      {"a tie goes down to the even 1", NearOne(1), 1},
      {"a tie goes up to the even neighbour", NearOne(3), NearOne(4)},
      {"just above a tie goes up", NearOne(1) + std::ldexp(1, -52), NearOne(2)},
      {"just below a tie goes down", NearOne(3) - std::ldexp(1, -52), NearOne(2)},
      {"negative ties go to the even one too", -NearOne(3), -NearOne(4)},
      {"a carry into the next power of two", std::ldexp(1, 40) - 0.5, std::ldexp(1, 40)},
      {"40 bits stay as they are", std::ldexp(1, 40) - 1, std::ldexp(1, 40) - 1},
      {"zero", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RoundToRealSignificand(c.value), c.rounded);
  }
  // Any value: at most 40 significant bits and within half a unit of the 40th.
  for (double value : {0.1, 0.015, 100.005, -9999.99, 1e63, 1e-63, 123456.789}) {
    SCOPED_TRACE(value);
    const double rounded = RoundToRealSignificand(value);
    int exponent = 0;
    const double fraction = std::frexp(rounded, &exponent);
    EXPECT_EQ(std::ldexp(fraction, 40), std::trunc(std::ldexp(fraction, 40)));
    EXPECT_LE(std::fabs(rounded - value), std::ldexp(1, exponent - 41));
  }
}

// Against rounding by frexp, nearbyint (ties to even) and ldexp, for doubles of every kind:
// random bit patterns, the ends of the normal range, subnormals, and a carry into infinity.
TEST(RoundToRealSignificand, RoundsEveryDoubleAsFrexpAndNearbyintDo) {
  const auto by_frexp = [](double value) {
    if (value == 0 || !std::isfinite(value)) return value;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const double kept = std::nearbyint(std::ldexp(fraction, 40));
    return std::copysign(std::ldexp(kept, exponent - 40), value);
  };
  std::vector<double> values = {
      std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
      std::nextafter(std::numeric_limits<double>::min(), 0.0),
      std::numeric_limits<double>::denorm_min() * 12345, -std::numeric_limits<double>::max()};
  std::mt19937_64 random(17760704);
  for (int i = 0; i < 200000; ++i) values.push_back(std::bit_cast<double>(random()));
  for (const double value : values) {
    if (std::isnan(value)) continue;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(RoundToRealSignificand(value)),
              std::bit_cast<std::uint64_t>(by_frexp(value)))
        << value;
  }
}

// The decimal itself is rounded to 40 bits, not the double nearest to it: a decimal just off a
// 40-bit tie whose nearest double is the tie still rounds away from the tie.
TEST(ParseReal, RoundsTheDecimalToFortyBits) {
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"1.0000000000009094947017729282379150390625", 1},               // 1 + 2^-40: a tie
      {"1.0000000000027284841053187847137451171875", NearOne(4)},      // 1 + 3 x 2^-40
      {"1.00000000000090949470177292823791503906250001", NearOne(2)},  // just above a tie
      {"1.00000000000272848410531878471374511718749999", NearOne(2)},  // just below a tie
      {"-1.00000000000090949470177292823791503906250001", -NearOne(2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedReal parsed = ParseReal(c.text);
    EXPECT_EQ(parsed.error_position, 0);
    EXPECT_EQ(parsed.value, c.value);
  }
}

// Typed amounts with a third decimal, and the run time's own FormatFixed cases, as they show
// once read into 40 bits. A double holds 0.015, 0.045 and 100.005 just below and would show
// 0.01, 0.04 and 100.00; 995.725 is the other way round.
TEST(ParseReal, AmountsShowAsTheyDoFromFortyBits) {
  const struct {
    const char* typed;
    int width;
    std::string shown;
  } cases[] = {
      {"0.015", 8, "    0.02"},           {"0.045", 8, "    0.05"},   {"100.005", 8, "  100.01"},
      {"995.725", 8, "  995.72"},         {"946.525", 8, "  946.53"}, {"12.5", 8, "   12.50"},
      {"0.125", 8, "    0.13"},           {"-0.004", 8, "   -0.00"},  {"999.996", 8, " 1000.00"},
      {"-1234567.891", 10, "-1234567.8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(FormatFixed(ParseReal(c.typed).value, c.width, 2, 10), c.shown);
  }
}

TEST(AddReals, RoundsTheExactSumOnceToFortyBits) {
  struct Case {
    const char* what;
    double a, b, sum;
  };
  const Case cases[] = {
      // The double sum 1 + 2^-40 is a tie; the exact sum lies above it.
      {"just above a tie", 1, std::ldexp(1, -40) + std::ldexp(1, -79), NearOne(2)},
      // Below 1 the 40-bit values lie 2^-40 apart: 1 - 2^-41 is a tie; the exact sum is below.
      {"just below a tie", 1, -(std::ldexp(1, -41) + std::ldexp(1, -80)), 1 - std::ldexp(1, -40)},
      {"a true tie goes to the even one", 1, std::ldexp(1, -40), 1},
      {"a true tie going up", NearOne(2), std::ldexp(1, -40), NearOne(4)},
      {"opposite values give 0", 12.5, -12.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AddReals(c.a, c.b), c.sum);
  }
}

// Two amounts of a month whose total shows one way when every sum is held in 40 bits and the
// other way in doubles, even from the same 40-bit amounts.
TEST(AddReals, AMonthTotalShowsWhatFortyBitSumsShow) {
  const struct {
    const char* first;
    const char* second;
    std::string forty_bits;
    std::string doubles;
  } cases[] = {
      {"9039.47", "946.525", "   9986.00", "   9985.99"},
      {"2605.76", "995.725", "   3601.48", "   3601.49"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " + " + c.second);
    const double a = ParseReal(c.first).value;
    const double b = ParseReal(c.second).value;
    EXPECT_EQ(FormatFixed(AddReals(AddReals(0, a), b), 10, 2, 10), c.forty_bits);
    EXPECT_EQ(FormatFixed(a + b, 10, 2, 10), c.doubles) << "the same values summed in doubles";
    EXPECT_EQ(
        FormatFixed(std::strtod(c.first, nullptr) + std::strtod(c.second, nullptr), 10, 2, 10),
        c.doubles)
        << "amounts and sum in doubles";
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

// The run time's 6-byte real ends at (2 - 2^-39) x 2^126, about 1.7014E38, and begins at 2^-128,
// about 2.9387E-39: amounts read from a file beyond it are an error (value 0), below it 0.
TEST(ParseReal, TheSixByteRealsRangeIsTheLimit) {
  struct Case {
    const char* text;
    double value;
    int error_position;
  };
  const Case cases[] = {
      {"1.8E38", 0, 7},
      {"1E39", 0, 5},
      {"-2E38", 0, 6},
      {"1.7015E38", 0, 10},
      {"1.7014E38", 1.7014e38, 0},
      {"-1.7E38", -1.7e38, 0},
      {"1E-39", 0, 0},
      {"-2.9E-39", 0, 0},
      {"2.94E-39", 2.94e-39, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (const ParsedReal parsed : {ParseReal(c.text), ParseRealReference(c.text)}) {
      EXPECT_EQ(parsed.error_position, c.error_position);
      EXPECT_EQ(parsed.value, RoundToRealSignificand(c.value));
      EXPECT_FALSE(std::signbit(parsed.value) && parsed.value == 0);
    }
  }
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

// ParseReal and FormatFixed take a shortcut for short decimals and small values; the long way
// (from_chars, the exact decimal expansion) must give the same, bit for bit and character for
// character. Every amount of two decimals the editor lets through, both ways round:
TEST(NumberShortcuts, EveryTwoDecimalAmountReadsAndShowsAsTheLongWayHasIt) {
  for (int cents = -999999; cents <= 999999; ++cents) {
    const int whole = std::abs(cents) / 100;
    const int rest = std::abs(cents) % 100;
    const std::string typed = std::string(cents < 0 ? "-" : "") + std::to_string(whole) + "." +
                              (rest < 10 ? "0" : "") + std::to_string(rest);
    const ParsedReal parsed = ParseReal(typed);
    const ParsedReal reference = ParseRealReference(typed);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(parsed.value),
              std::bit_cast<std::uint64_t>(reference.value))
        << typed;
    ASSERT_EQ(parsed.error_position, reference.error_position) << typed;
    ASSERT_EQ(FormatFixed(parsed.value, 8, 2, 10), FormatFixedReference(parsed.value, 8, 2, 10))
        << typed;
    const double plain = cents / 100.0;  // the nearest double, not rounded to 40 bits
    ASSERT_EQ(FormatFixed(plain, 1, 2, 255), FormatFixedReference(plain, 1, 2, 255)) << typed;
  }
}

// Texts of every shape, within the shortcut's reach and beyond it: leading zeros, up to 22
// digits, a point anywhere, exponents, signs and blanks, wrong characters.
TEST(NumberShortcuts, RandomTextsReadAsFromCharsHasThem) {
  std::mt19937_64 random(20240611);
  const std::string alphabet = "0123456789";
  for (int i = 0; i < 300000; ++i) {
    std::string text(random() % 3 == 0 ? " " : "");
    if (random() % 3 == 0) text += random() % 2 ? '-' : '+';
    text.append(random() % 4, '0');
    const std::size_t digits = 1 + random() % 22;
    const std::size_t point = random() % (digits + 2);
    for (std::size_t d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += alphabet[random() % 10];
    }
    if (random() % 3 == 0) text += "e" + std::to_string(static_cast<int>(random() % 81) - 40);
    if (random() % 50 == 0) text[random() % text.size()] = 'x';
    const ParsedReal parsed = ParseReal(text);
    const ParsedReal reference = ParseRealReference(text);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(parsed.value),
              std::bit_cast<std::uint64_t>(reference.value))
        << text;
    ASSERT_EQ(parsed.error_position, reference.error_position) << text;
  }
}

// Decimals short enough for the shortcut whose nearest double is a 40-bit tie, where rounding
// that double to the even neighbour would go the wrong way: the decimal's side of the tie
// decides (values worked out with exact fractions).
TEST(NumberShortcuts, ADecimalNextToATieRoundsToItsOwnSide) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"5532569.537555695", 5532569.537559509},   {"752.3548728819005", 752.3548728814349},
      {"32039426.51802063", 32039426.51803589},   {"75489.80980449915", 75489.80980455875},
      {"4700251.451610565", 4700251.4516067505},  {"110.0905892275623", 110.0905892275041},
      {"4.656616292075341", 4.656616292071703},   {"0.07103382865358299", 0.07103382865363983},
      {"-4.656616292075341", -4.656616292071703},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseReal(c.text).value, c.value);
    EXPECT_EQ(ParseRealReference(c.text).value, c.value);
  }
}

// Values of every size, the 40-bit ones the diary holds and any double, at every number of
// decimals, widths and capacities.
TEST(NumberShortcuts, RandomValuesShowAsTheirExactExpansionHasThem) {
  std::mt19937_64 random(19900315);
  std::uniform_real_distribution<double> exponent(-14, 14);
  for (int i = 0; i < 200000; ++i) {
    double value = std::pow(10.0, exponent(random)) * (random() % 2 ? -1 : 1);
    if (i % 4 == 1) value = RoundToRealSignificand(value);
    if (i % 4 == 2) value = std::round(value * 1000) / 1000;
    if (i % 4 == 3) value = std::bit_cast<double>(random());
    const int decimals = static_cast<int>(random() % 14) - 1;
    const int width = static_cast<int>(random() % 20);
    const int capacity = static_cast<int>(random() % 30);
    ASSERT_EQ(FormatFixed(value, width, decimals, capacity),
              FormatFixedReference(value, width, decimals, capacity))
        << value << " " << width << " " << decimals << " " << capacity;
  }
  // Where the shortcut ends: just below and at 10^(11 - decimals), and the carry into it.
  for (int decimals = 0; decimals <= 11; ++decimals) {
    const double bound = std::pow(10.0, 11 - decimals);
    for (const double value :
         {bound, std::nextafter(bound, 0.0), bound - 0.5 * std::pow(10.0, -decimals),
          -std::nextafter(bound, 0.0), std::nextafter(0.0, 1.0)}) {
      SCOPED_TRACE(std::to_string(value) + " " + std::to_string(decimals));
      EXPECT_EQ(FormatFixed(value, 1, decimals, 255),
                FormatFixedReference(value, 1, decimals, 255));
    }
  }
}

}  // namespace
}  // namespace basics
