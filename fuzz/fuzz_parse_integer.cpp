// SPDX-License-Identifier: MIT
// ParseInteger on arbitrary text: the error position stays inside the text (or just after it),
// an error gives 0, and every text of the form blanks, sign, digits gives the value that
// std::from_chars reads, or an error when it leaves the 32-bit range.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "basics/number_conversions.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const basics::ParsedInteger parsed = basics::ParseInteger(text);

  FUZZ_CHECK(parsed.error_position >= 0 &&
             parsed.error_position <= static_cast<int>(text.size()) + 1);
  if (parsed.error_position != 0) FUZZ_CHECK(parsed.value == 0);

  // The reference: blanks, one optional sign, one or more digits, nothing else.
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) {
    FUZZ_CHECK(parsed.error_position != 0);
    return 0;
  }
  std::string number;
  if (text[at] == '+' || text[at] == '-') {
    if (text[at] == '-') number = "-";
    ++at;
  }
  const std::string_view digits = text.substr(at);
  const bool well_formed =
      !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (!well_formed) {
    FUZZ_CHECK(parsed.error_position != 0);
    return 0;
  }
  number += digits;
  std::int32_t expected = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), expected);
  if (error == std::errc{} && end == number.data() + number.size()) {
    FUZZ_CHECK(parsed.error_position == 0);
    FUZZ_CHECK(parsed.value == expected);
  } else {
    FUZZ_CHECK(parsed.error_position != 0);
  }
  return 0;
}
