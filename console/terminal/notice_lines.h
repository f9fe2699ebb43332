// SPDX-License-Identifier: MIT
#pragma once
// The text of a notice box on the terminal, broken into the lines the box shows.

#include <string>
#include <string_view>
#include <vector>

namespace console {

// `utf8` as characters (an invalid byte becomes U+FFFD).
std::u32string DecodeUtf8(std::string_view utf8);

// `text` in lines of at most `width` characters: '\n' ends a line (an empty line stays), a
// longer line is broken at its last blank that fits, a word longer than `width` (a path) where
// the width ends. Blanks at a break are dropped.
std::vector<std::u32string> WrapNoticeText(std::string_view text, int width);

}  // namespace console
