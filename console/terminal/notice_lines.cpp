// SPDX-License-Identifier: MIT
#include "console/terminal/notice_lines.h"

#include <cstdint>

namespace console {

// Turns UTF-8 text into lines whose length is counted in code points, not bytes. WrapNoticeText
// decodes the whole text first, so no break falls inside a character, then splits at newlines and
// folds each piece. DecodeUtf8 takes the number of continuation bytes from the lead byte; -1 marks
// a byte that cannot start a character.
std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string decoded;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    int more = 0;
    char32_t code = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
      more = 3;
      code = lead & 0x07;
    } else if (lead >= 0xE0) {
      more = lead < 0xF0 ? 2 : -1;
      code = lead & 0x0F;
    } else if (lead >= 0xC2) {
      more = 1;
      code = lead & 0x1F;
    } else if (lead >= 0x80) {
      more = -1;
    }
    bool valid = more >= 0 && i + static_cast<std::size_t>(more) < utf8.size();
    for (int k = 1; valid && k <= more; ++k) {
      const auto next = static_cast<std::uint8_t>(utf8[i + static_cast<std::size_t>(k)]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    if (!valid) {
      decoded += U'\uFFFD';
      // Only the lead byte is skipped and decoding resumes right after it: C3 41 gives U+FFFD and
      // then 'A'.
      ++i;
      continue;
    }
    decoded += code;
    i += static_cast<std::size_t>(more) + 1;
  }
  return decoded;
}

std::vector<std::u32string> WrapNoticeText(std::string_view text, int width) {
  std::vector<std::u32string> lines;
  // At least 1, so the folding loop moves on even for a width of 0 or less.
  const std::size_t most = width > 0 ? static_cast<std::size_t>(width) : 1;
  const std::u32string all = DecodeUtf8(text);
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = all.find(U'\n', start);
    std::u32string_view rest(all.data() + start,
                             (end == std::u32string::npos ? all.size() : end) - start);
    if (rest.empty()) lines.emplace_back();
    while (!rest.empty()) {
      if (rest.size() <= most) {
        lines.emplace_back(rest);
        break;
      }
      // Looks one character past the width, so a blank right after a full line counts: at width 5
      // "abcde fg" is cut at 5 into "abcde" and "fg".
      std::size_t cut = rest.substr(0, most + 1).rfind(U' ');
      if (cut == std::u32string_view::npos || cut == 0) cut = most;
      std::u32string_view line = rest.substr(0, cut);
      while (!line.empty() && line.back() == U' ') line.remove_suffix(1);
      lines.emplace_back(line);
      rest.remove_prefix(cut);
      while (!rest.empty() && rest.front() == U' ') rest.remove_prefix(1);
    }
    if (end == std::u32string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace console
