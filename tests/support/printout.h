// SPDX-License-Identifier: MIT
#pragma once
// The diary's printouts as bytes, piece by piece, put together here from their layout so the
// tests can compare what reached the printer port byte for byte. A heading sets the PCL font
// (ESC "(s1H", ESC "(s72V"), a reset line (ESC "E") ends the heading's font before line 2.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace test_support::printout {

inline const std::string kCrLf = "\r\n";
inline const std::string kEmptyLine = kCrLf;
// ESC "(s1H " ESC "(s72V" and ten blanks.
inline const std::string kHeadingPrefix =
    std::string("\x1b") + "(s1H " + "\x1b" + "(s72V" + std::string(10, ' ');
inline const std::string kResetLine = std::string("\x1b") + "E" + kCrLf;

// The heading over a day: `header` as the date header reads, "Sonntag, 4. 3.1990".
inline std::string Heading(std::string_view header) {
  return kHeadingPrefix + std::string(header) + kCrLf;
}
inline std::string Rule(std::size_t dashes) {
  return std::string(dashes, '-') + kCrLf;
}
// Columns 1-63 the text and blanks, 64-68 blanks, from 69 on the amount as printed.
inline std::string Line(std::string_view text, std::string_view amount = "") {
  return std::string(text) + std::string(63 - text.size(), ' ') + std::string(5, ' ') +
         std::string(amount) + kCrLf;
}
inline const std::string kBlankLine = Line("");

// A day print: an empty line, the heading, 79 dashes, the 14 print lines (the reset before line
// 2; the lines not given are blank), 79 dashes.
inline std::string DayPrint(std::string_view header, const std::vector<std::string>& lines) {
  std::string out = kEmptyLine + Heading(header) + Rule(79);
  for (std::size_t i = 0; i < 14; ++i) {
    if (i == 1) out += kResetLine;
    out += i < lines.size() ? lines[i] : kBlankLine;
  }
  return out + Rule(79);
}

}  // namespace test_support::printout
