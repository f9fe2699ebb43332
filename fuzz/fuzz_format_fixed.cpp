// SPDX-License-Identifier: MIT
// FormatFixed on arbitrary values, widths, decimals and capacities: the same text as the exact
// decimal expansion alone gives, never longer than its capacity, never shorter than its width
// when nothing is cut, and for a value of moderate size its text reads back (ParseReal) as the
// value rounded to the decimals and 11 digits.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "basics/number_conversions.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(double) + 3) return 0;
  double value = 0;
  std::memcpy(&value, data, sizeof value);
  const int width = data[8] % 41;     // 0..40
  const int decimals = data[9] % 12;  // 0..11
  const int capacity = 1 + data[10] % 64;

  const std::string text = basics::FormatFixed(value, width, decimals, capacity);
  FUZZ_CHECK(text == basics::FormatFixedReference(value, width, decimals, capacity));
  FUZZ_CHECK(static_cast<int>(text.size()) <= capacity);

  const std::string whole = basics::FormatFixed(value, width, decimals, 255);
  FUZZ_CHECK(whole.compare(0, text.size(), text) == 0);  // the cut keeps the first characters
  if (!std::isfinite(value)) return 0;
  FUZZ_CHECK(static_cast<int>(whole.size()) >= width);
  if (value < 0) FUZZ_CHECK(whole.find('-') != std::string::npos);
  if (std::fabs(value) >= 1e15) return 0;

  const basics::ParsedReal back = basics::ParseReal(whole);
  FUZZ_CHECK(back.error_position == 0);
  // Half a unit of the last decimal, or of the 11th significant digit, whichever is larger, and
  // what reading the text back into 40 bits may add.
  const double last_place = 0.5 * std::pow(10.0, -decimals);
  const double significant = std::fabs(value) * 1e-10;
  const double read_back = std::ldexp(std::fabs(value) + last_place, -39);
  FUZZ_CHECK(std::fabs(back.value - value) <=
             (last_place > significant ? last_place : significant) * 1.000001 + read_back + 1e-300);
  return 0;
}
