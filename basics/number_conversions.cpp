// SPDX-License-Identifier: MIT
#include "basics/number_conversions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace basics {
namespace {

constexpr int kMaxExponent = 63;
constexpr int kMaxDecimals = 11;
constexpr int kTakenDigits = 12;  // significant digits taken from the exact expansion
constexpr int kKeptDigits = 11;   // significant digits that survive the rounding

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// 1-based position of index i, as the error positions count.
int Position(std::size_t i) {
  return static_cast<int>(i) + 1;
}

std::size_t SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// The exact decimal digits of a finite, non-negative double: value = 0.digits x 10^point.
// No leading zeros; zero has no digits.
struct DecimalExpansion {
  std::string digits;
  int point = 0;
};

// A non-negative integer in base 10^9, least significant limb first.
class BigDecimal {
 public:
  explicit BigDecimal(std::uint64_t n) {
    do {
      limbs_.push_back(static_cast<std::uint32_t>(n % kBase));
      n /= kBase;
    } while (n != 0);
  }
  void Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }
  std::string Digits() const {
    std::string out = std::to_string(limbs_.back());
    for (auto it = limbs_.rbegin() + 1; it != limbs_.rend(); ++it) {
      const std::string limb = std::to_string(*it);
      out += std::string(9 - limb.size(), '0') + limb;
    }
    return out;
  }

 private:
  static constexpr std::uint64_t kBase = 1000000000;
  std::vector<std::uint32_t> limbs_;
};

DecimalExpansion ExpandExactly(double magnitude) {
  if (magnitude == 0) return {};
  int binary_exponent = 0;
  const double fraction = std::frexp(magnitude, &binary_exponent);
  // magnitude = significand x 2^shift with a whole 53-bit significand.
  constexpr int kSignificandBits = std::numeric_limits<double>::digits;
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, kSignificandBits));
  int shift = binary_exponent - kSignificandBits;
  BigDecimal number(significand);
  int fraction_digits = 0;
  // m x 2^-k = m x 5^k / 10^k: multiplying by fives keeps every digit exact.
  for (; shift >= 30; shift -= 30) number.Multiply(1U << 30);
  if (shift > 0) number.Multiply(1U << shift);
  for (; shift <= -13; shift += 13, fraction_digits += 13) number.Multiply(1220703125U);  // 5^13
  for (; shift < 0; ++shift, ++fraction_digits) number.Multiply(5);
  DecimalExpansion expansion;
  expansion.digits = number.Digits();
  expansion.point = static_cast<int>(expansion.digits.size()) - fraction_digits;
  const std::size_t last = expansion.digits.find_last_not_of('0');
  expansion.digits.resize(last + 1);
  return expansion;
}

// Adds one unit in the last place of `digits`; a carry out of the first digit adds a digit in
// front, which moves the point one place on.
void RoundUp(std::string& digits, int& point) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
  ++point;
}

// The diary's run time holds every value in a 6-byte real: 40 significant bits. A double holds
// 13 more, which are rounded away after each conversion and each addition, so that values show
// as they always have (0.015 is a little above 0.015 in 40 bits, a little below in a double).
constexpr int kRealSignificandBits = 40;
constexpr int kDoubleSignificandBits = std::numeric_limits<double>::digits;
constexpr int kDroppedBits = kDoubleSignificandBits - kRealSignificandBits;
constexpr std::uint64_t kDroppedHalf = std::uint64_t{1} << (kDroppedBits - 1);
// The 6-byte real's range: an 8-bit exponent of bias 129 (0 marks zero) gives magnitudes from
// 2^-128 (about 2.9E-39) to (2 - 2^-39) x 2^126 (about 1.7E38). A decimal above it is an error,
// one below it reads as 0.
constexpr double kSmallestReal = 0x1p-128;
constexpr double kLargestReal = 0x1.fffffffffep126;

struct SplitSignificand {
  std::uint64_t kept;     // the leading 40 bits of the magnitude's significand
  std::uint64_t dropped;  // the 13 bits after them
  int exponent;           // magnitude = (kept + dropped / 2^13) x 2^(exponent - 40)
};

constexpr int kFractionFieldBits = kDoubleSignificandBits - 1;  // the stored 52 bits
constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << kDroppedBits) - 1;
constexpr int kMaxBiasedExponent = 0x7FF;

// The biased exponent of a double's bits: 0 for zero and subnormals, 0x7FF for INF and NAN.
constexpr int BiasedExponent(std::uint64_t bits) {
  return static_cast<int>(bits >> kFractionFieldBits) & kMaxBiasedExponent;
}

SplitSignificand Split(double magnitude) {
  // A normal double's significand is its fraction bits with the leading one: no frexp needed.
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  if (const int biased = BiasedExponent(bits); biased != 0 && biased != kMaxBiasedExponent) {
    const std::uint64_t whole = (bits & ((std::uint64_t{1} << kFractionFieldBits) - 1)) |
                                std::uint64_t{1} << kFractionFieldBits;
    return {whole >> kDroppedBits, whole & kDroppedMask, biased - 1022};
  }
  int exponent = 0;
  const double fraction = std::frexp(magnitude, &exponent);  // in [0.5, 1)
  const auto whole = static_cast<std::uint64_t>(std::ldexp(fraction, kDoubleSignificandBits));
  return {whole >> kDroppedBits, whole & ((std::uint64_t{1} << kDroppedBits) - 1), exponent};
}

// Whether the 40-bit rounding of `value` is a tie: it lies halfway between two 40-bit values.
bool OnRealTie(double value) {
  return value != 0 && std::isfinite(value) && Split(std::fabs(value)).dropped == kDroppedHalf;
}

// `value` rounded to the nearest 40-bit significand. `excess` is the sign of (exact result -
// value) when `value` is itself a rounded result: on a tie it tells which way the exact result
// lies, so rounding twice gives what rounding the exact result once gives. A true tie (excess 0)
// goes to the even significand.
double RoundToReal(double value, int excess) {
  if (value == 0 || !std::isfinite(value)) return value;
  const double magnitude = std::fabs(value);
  const int magnitude_excess = value < 0 ? -excess : excess;
  SplitSignificand split = Split(magnitude);
  const bool up = split.dropped > kDroppedHalf ||
                  (split.dropped == kDroppedHalf &&
                   (magnitude_excess > 0 || (magnitude_excess == 0 && (split.kept & 1) != 0)));
  double rounded = 0;
  if (const auto bits = std::bit_cast<std::uint64_t>(magnitude); BiasedExponent(bits) != 0) {
    // A normal double: clearing the dropped bits and adding one unit of the kept ones is the
    // rounding; a carry out of the significand moves into the exponent, as it should.
    rounded = std::bit_cast<double>((bits & ~kDroppedMask) + (up ? kDroppedMask + 1 : 0));
  } else {
    if (up) ++split.kept;
    rounded = std::ldexp(static_cast<double>(split.kept), split.exponent - kRealSignificandBits);
  }
  return value < 0 ? -rounded : rounded;
}

// The sign of (digits x 10^scale - the exact value of `magnitude`), both positive; `digits` has
// no leading zeros.
int CompareWithDecimal(const std::string& digits, long long scale, double magnitude) {
  const DecimalExpansion exact = ExpandExactly(magnitude);
  std::string own = digits;
  const std::size_t last = own.find_last_not_of('0');
  own.resize(last + 1);
  const long long own_point = static_cast<long long>(digits.size()) + scale;
  if (own_point != exact.point) return own_point > exact.point ? 1 : -1;
  // Same place of the first digit: neither has trailing zeros, so the digit strings decide.
  const int order = own.compare(exact.digits);
  return order > 0 ? 1 : order < 0 ? -1 : 0;
}

// The parts of a real's text: its sign, its digits before and after the full stop, and the
// exponent that follows them.
struct RealText {
  bool negative = false;
  std::string_view integer_digits;
  std::string_view fraction_digits;
  int exponent = 0;
};

// Reads the syntax of a real; 0, or the error position.
int ScanReal(std::string_view text, RealText& real) {
  std::size_t i = SkipBlanks(text);
  if (i >= text.size()) return Position(i);
  if (text[i] == '+' || text[i] == '-') {
    real.negative = text[i] == '-';
    ++i;
  }
  const std::size_t integer_start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  real.integer_digits = text.substr(integer_start, i - integer_start);
  if (real.integer_digits.empty() && (i >= text.size() || text[i] != '.')) return Position(i);
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction_start = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    real.fraction_digits = text.substr(fraction_start, i - fraction_start);
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i] == '-';
      ++i;
    }
    if (i >= text.size() || !IsDigit(text[i])) return Position(i);
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      real.exponent = real.exponent * 10 + (text[i] - '0');
      if (real.exponent > kMaxExponent) return Position(i);
    }
    if (exponent_negative) real.exponent = -real.exponent;
  }
  if (i < text.size()) return Position(i);
  return 0;
}

// The powers of ten a double holds exactly, 10^0 to 10^22.
constexpr int kMaxExactPowerOfTen = 22;
constexpr std::array<double, kMaxExactPowerOfTen + 1> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Digits a std::uint64_t holds whatever they are.
constexpr int kMaxWholeDigits = 19;

// The nearest double to `digits` x 10^scale (digits without leading zeros), or an error
// position: a value beyond the range of a double. 0 for a value below it.
ParsedReal NearestDouble(const std::string& digits, long long scale, std::size_t text_size) {
  const std::string canonical = digits + "e" + std::to_string(scale);
  double value = 0;
  const auto [end, error] =
      std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
  if (error == std::errc::result_out_of_range) {
    // The decimal magnitude of the leading digit tells overflow from underflow.
    const long long magnitude = static_cast<long long>(digits.size()) + scale;
    if (magnitude > 0) return {0, Position(text_size)};
    return {0, 0};
  }
  if (error != std::errc() || end != canonical.data() + canonical.size() || !std::isfinite(value))
    return {0, Position(text_size)};
  return {value, 0};
}

// ParseReal, with or without the shortcut for a decimal whose digits make a whole number up to
// 2^53, times a power of ten up to 10^22 or divided by one: both are exact doubles, so the one
// division or multiplication rounds the decimal itself to the nearest double, as from_chars does.
ParsedReal ParseRealWith(std::string_view text, bool shortcut) {
  RealText real;
  if (const int error = ScanReal(text, real); error != 0) return {0, error};
  const long long scale =
      static_cast<long long>(real.exponent) - static_cast<long long>(real.fraction_digits.size());

  // Only the digits from the first non-zero one on decide the value.
  std::uint64_t whole = 0;
  int significant = 0;
  for (const std::string_view part : {real.integer_digits, real.fraction_digits}) {
    for (const char c : part) {
      if (significant == 0 && c == '0') continue;
      if (++significant <= kMaxWholeDigits) whole = whole * 10 + static_cast<unsigned>(c - '0');
    }
  }
  if (significant == 0) return {0, 0};
  constexpr std::uint64_t kMaxExactWhole = std::uint64_t{1} << kDoubleSignificandBits;
  std::string digits;
  double value = 0;
  if (shortcut && significant <= kMaxWholeDigits && whole <= kMaxExactWhole &&
      scale >= -kMaxExactPowerOfTen && scale <= kMaxExactPowerOfTen) {
    const double exact_whole = static_cast<double>(whole);
    value = scale < 0 ? exact_whole / kExactPowersOfTen[static_cast<std::size_t>(-scale)]
                      : exact_whole * kExactPowersOfTen[static_cast<std::size_t>(scale)];
  } else {
    std::string mantissa(real.integer_digits);
    mantissa += real.fraction_digits;
    digits = mantissa.substr(mantissa.find_first_not_of('0'));
    const ParsedReal nearest = NearestDouble(digits, scale, text.size());
    if (nearest.error_position != 0 || nearest.value == 0) return nearest;
    value = nearest.value;
  }
  // Only on a tie does it matter on which side of the nearest double the decimal lies.
  int excess = 0;
  if (OnRealTie(value)) {
    if (digits.empty()) digits = std::to_string(whole);
    excess = CompareWithDecimal(digits, scale, value);
  }
  value = RoundToReal(value, excess);
  if (!std::isfinite(value) || value > kLargestReal) return {0, Position(text.size())};
  if (value < kSmallestReal) return {0, 0};
  return {real.negative ? -value : value, 0};
}

}  // namespace

bool ParseTwoDecimals(std::string_view text, ParsedReal& parsed) {
  constexpr std::size_t kMaxDigits = 15;  // 13 before the full stop, 2 after it
  const std::size_t n = text.size();
  if (n < 4 || text[n - 3] != '.') return false;
  const std::size_t first = text[0] == '-' ? 1 : 0;
  if (n - first < 4 || n - first > kMaxDigits + 1) return false;
  // A digit's value as an unsigned byte: anything else is above 9.
  const auto digit = [&](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(text[i])) - unsigned{'0'};
  };
  std::uint64_t whole = 0;
  for (std::size_t i = first; i < n - 3; ++i) {
    const unsigned d = digit(i);
    if (d > 9) return false;
    whole = whole * 10 + d;
  }
  const unsigned tenths = digit(n - 2);
  const unsigned hundredths = digit(n - 1);
  if (tenths > 9 || hundredths > 9) return false;
  whole = whole * 100 + tenths * 10 + hundredths;
  if (whole == 0) {
    parsed = {0, 0};
    return true;
  }
  // At least 0.01 and below 10^13: a normal double, so RoundToReal's rounding of its bits is
  // all there is to do, and a tie is left to the general path.
  const double value = static_cast<double>(whole) / kExactPowersOfTen[2];
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t dropped = bits & kDroppedMask;
  if (dropped == kDroppedHalf) return false;
  const double rounded = std::bit_cast<double>((bits & ~kDroppedMask) +
                                               (dropped > kDroppedHalf ? kDroppedMask + 1 : 0));
  parsed = {first == 1 ? -rounded : rounded, 0};
  return true;
}

ParsedInteger ParseInteger(std::string_view text) {
  std::size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size() || !IsDigit(text[i])) return {0, Position(i)};
  // The negative range reaches one further than the positive one.
  const std::int64_t limit =
      negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
               : std::numeric_limits<std::int32_t>::max();
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return {0, Position(i)};
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) return {0, Position(i)};
  }
  return {static_cast<std::int32_t>(negative ? -magnitude : magnitude), 0};
}

ParsedReal ParseReal(std::string_view text) {
  if (ParsedReal parsed; ParseTwoDecimals(text, parsed)) return parsed;
  return ParseRealWith(text, true);
}

ParsedReal ParseRealReference(std::string_view text) {
  return ParseRealWith(text, false);
}

double RoundToRealSignificand(double value) {
  return RoundToReal(value, 0);
}

double AddReals(double a, double b) {
  const double sum = a + b;
  if (!std::isfinite(sum)) return sum;
  // The part of the exact sum that the double addition left out (Knuth's two-sum, exact when
  // rounding to nearest): it decides a sum that lands on a 40-bit tie.
  const double b_part = sum - a;
  const double a_part = sum - b_part;
  const double left_out = (a - a_part) + (b - b_part);
  return RoundToReal(sum, left_out > 0 ? 1 : left_out < 0 ? -1 : 0);
}

namespace {

std::string NonFiniteText(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// The digits of `value` by its exact decimal expansion.
std::string FixedByExpansion(double value, int decimals) {
  std::string text;
  DecimalExpansion number = ExpandExactly(std::fabs(value));
  if (number.digits.size() > kTakenDigits) number.digits.resize(kTakenDigits);
  // Digits kept: those up to the decimals-th place after the point, at most 11 significant.
  const int kept = std::min(number.point + decimals, kKeptDigits);
  std::string digits;
  char next = '0';
  if (kept >= 0) {
    const auto kept_count = static_cast<std::size_t>(kept);
    digits = number.digits.substr(0, std::min(kept_count, number.digits.size()));
    digits.resize(kept_count, '0');
    if (kept_count < number.digits.size()) next = number.digits[kept_count];
  }
  int point = number.point;
  if (next >= '5') RoundUp(digits, point);
  // The digit at index i of `digits` stands at place 10^(point - 1 - i).
  const auto digit_at = [&](int i) {
    return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)]
                                                         : '0';
  };
  if (value < 0) text += '-';
  if (point <= 0) {
    text += '0';
  } else {
    for (int i = 0; i < point; ++i) text += digit_at(i);
  }
  if (decimals > 0) {
    text += '.';
    for (int place = 1; place <= decimals; ++place) text += digit_at(point + place - 1);
  }
  return text;
}

__extension__ typedef unsigned __int128 Uint128;  // NOLINT: GCC and Clang's 128-bit integer

constexpr std::array<std::uint64_t, kTakenDigits + 1> kWholePowersOfTen = {
    1,        10,        100,        1000,        10000,        100000,       1000000,
    10000000, 100000000, 1000000000, 10000000000, 100000000000, 1000000000000};

// The digits of `value` when it lies below 10^(11 - decimals), or false. Then every kept digit
// and the one after it, which rounds them, are among the 12 significant digits taken: the
// digits are floor(|value| x 10^(decimals + 1)) rounded half up at their last digit, and as
// |value| is a whole number times a power of two, that floor is an exact 128-bit quotient.
bool FixedBelowKeptDigits(double value, int decimals, std::string& text) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < static_cast<double>(kWholePowersOfTen[kKeptDigits - decimals]))) return false;
  constexpr int kFractionBits = kDoubleSignificandBits - 1;
  constexpr int kExponentBias = 1023 + kFractionBits;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biased_exponent = static_cast<int>(bits >> kFractionBits);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << kFractionBits) - 1);
  // magnitude = significand x 2^-shift; below 10^11 < 2^37 the shift is at least 16.
  const std::uint64_t significand =
      biased_exponent == 0 ? fraction : fraction | (std::uint64_t{1} << kFractionBits);
  const int shift = kExponentBias - (biased_exponent == 0 ? 1 : biased_exponent);
  const Uint128 scaled =
      Uint128{significand} * kWholePowersOfTen[static_cast<std::size_t>(decimals) + 1];
  // scaled < 2^53 x 10^12 < 2^93: a longer shift leaves 0.
  const auto places = shift < 128 ? static_cast<std::uint64_t>(scaled >> shift) : 0;
  const std::uint64_t digits = places / 10 + (places % 10 >= 5 ? 1 : 0);
  const std::uint64_t unit = kWholePowersOfTen[static_cast<std::size_t>(decimals)];
  char buffer[32];
  char* at = buffer + sizeof buffer;
  std::uint64_t fraction_digits = digits % unit;
  for (int place = 0; place < decimals; ++place, fraction_digits /= 10)
    *--at = static_cast<char>('0' + fraction_digits % 10);
  if (decimals > 0) *--at = '.';
  std::uint64_t whole = digits / unit;
  do {
    *--at = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (value < 0) *--at = '-';
  text.assign(at, buffer + sizeof buffer);
  return true;
}

// FormatFixed, with or without the shortcut for values below 10^(11 - decimals).
std::string FormatFixedWith(double value, int width, int decimals, int capacity, bool shortcut) {
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  if (decimals < 0) decimals = 0;
  std::string text;
  if (!std::isfinite(value)) {
    text = NonFiniteText(value);
  } else if (!shortcut || !FixedBelowKeptDigits(value, decimals, text)) {
    text = FixedByExpansion(value, decimals);
  }
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  if (capacity < 0) capacity = 0;
  if (text.size() > static_cast<std::size_t>(capacity))
    text.resize(static_cast<std::size_t>(capacity));
  return text;
}

}  // namespace

std::string FormatFixed(double value, int width, int decimals, int capacity) {
  return FormatFixedWith(value, width, decimals, capacity, true);
}

std::string FormatFixedReference(double value, int width, int decimals, int capacity) {
  return FormatFixedWith(value, width, decimals, capacity, false);
}

}  // namespace basics
