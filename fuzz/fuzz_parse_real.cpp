// SPDX-License-Identifier: MIT
// ParseReal on arbitrary text: the same value and error as from_chars alone gives, the error
// position inside the text (or just after it), 0 for an error, a value always finite, and plain
// decimals read as strtod reads them, held in 40 significant bits.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "basics/number_conversions.h"
#include "fuzz_check.h"

namespace {

// Blanks, an optional sign, 1 to 15 digits, optionally a full stop and 1 to 6 digits: texts
// whose value strtod gives to the last bit and ParseReal must give to its 40th bit.
bool PlainDecimal(std::string_view text) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return false;
  if (text[at] == '+' || text[at] == '-') ++at;
  std::size_t digits = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at, ++digits;
  if (digits == 0 || digits > 15) return false;
  if (at == text.size()) return true;
  if (text[at++] != '.') return false;
  std::size_t fraction = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at, ++fraction;
  return at == text.size() && fraction >= 1 && fraction <= 6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const basics::ParsedReal parsed = basics::ParseReal(text);
  const basics::ParsedReal reference = basics::ParseRealReference(text);
  FUZZ_CHECK(std::memcmp(&parsed.value, &reference.value, sizeof parsed.value) == 0);
  FUZZ_CHECK(parsed.error_position == reference.error_position);

  FUZZ_CHECK(parsed.error_position >= 0 &&
             parsed.error_position <= static_cast<int>(text.size()) + 1);
  FUZZ_CHECK(std::isfinite(parsed.value));
  if (parsed.error_position != 0) FUZZ_CHECK(parsed.value == 0);

  if (PlainDecimal(text)) {
    FUZZ_CHECK(parsed.error_position == 0);
    const double expected = std::strtod(std::string(text).c_str(), nullptr);
    // Within a unit of the 40th significant bit, and no more bits than 40.
    FUZZ_CHECK(std::fabs(parsed.value - expected) <= std::ldexp(std::fabs(expected), -39));
    int exponent = 0;
    const double significand = std::ldexp(std::frexp(parsed.value, &exponent), 40);
    FUZZ_CHECK(significand == std::trunc(significand));
  }
  return 0;
}
