// SPDX-License-Identifier: MIT
#pragma once
// The run time's conversions between decimal text and numbers. Amounts stay text and are read
// with ParseReal wherever they are shown, tested or summed; amounts and totals are shown with
// FormatFixed; typed dates and years are read with ParseInteger.
//
// An error position is 0 on success, otherwise the 1-based index of the character where reading
// stopped (length + 1 when the text ran out, so 1 for the empty text); on an error the value is 0.

#include <cstdint>
#include <string>
#include <string_view>

namespace basics {

struct ParsedInteger {
  std::int32_t value = 0;
  int error_position = 0;
};

// Leading blanks, one optional sign, then one or more digits up to the end of the text. The range
// is that of std::int32_t; a digit that takes the value beyond it is an error at that digit.
ParsedInteger ParseInteger(std::string_view text);

struct ParsedReal {
  double value = 0;
  int error_position = 0;
};

// Leading blanks, an optional sign, digits with an optional full stop and fraction (5. and .5 are
// valid; a full stop alone is 0), then an optional exponent "E"/"e" with an optional sign and at
// least one digit, from -63 to 63. The value is the decimal rounded to the nearest 40-bit
// significand (ties to even), as the 6-byte real of the run time holds it. Anything left over is
// an error, so is a value beyond the 6-byte real's range, above about 1.7E38 (at length + 1). A
// value below its smallest, about 2.9E-39, reads as 0; zero carries no sign.
ParsedReal ParseReal(std::string_view text);

// ParseReal for an amount as the diary writes one, "12.50" or "-3.05": an optional minus, one
// to thirteen digits, a full stop and two decimals, read without ParseReal's general syntax.
// False, with `parsed` untouched, for any other text and for a decimal on a 40-bit tie, which
// ParseReal decides the long way. ParseReal itself tries it first.
bool ParseTwoDecimals(std::string_view text, ParsedReal& parsed);

// `value` rounded to the nearest 40-bit significand, ties to even.
double RoundToRealSignificand(double value);

// a + b as the run time adds two of its reals: the exact sum rounded once to the nearest 40-bit
// significand, ties to even. Totals are summed with it.
double AddReals(double a, double b);

// `value` with `decimals` places (at most 11), rounded half up from the first 12 significant
// digits of its exact decimal expansion and keeping at most 11 significant digits; a minus for
// every negative value, even one that rounds to 0; blanks in front up to `width`; never cut to
// the width, but only the first `capacity` characters remain.
std::string FormatFixed(double value, int width, int decimals, int capacity);

// ParseReal and FormatFixed by the long way alone: every decimal through from_chars, every value
// through its exact decimal expansion. They give the same results as the two above, which take
// a shortcut for the short decimals and small values that amounts are; tests compare them.
ParsedReal ParseRealReference(std::string_view text);
std::string FormatFixedReference(double value, int width, int decimals, int capacity);

}  // namespace basics
