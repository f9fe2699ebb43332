// SPDX-License-Identifier: MIT
#include "console/picture/bitmap_font.h"

#include "console/picture/fonts/font_data.h"

namespace console {

// The table has 256 entries, so every byte value is a valid index.
const std::array<std::uint8_t, 8>& BitmapGlyph(std::uint8_t byte) {
  return font_data::kBitmapGlyphs[byte];
}

}  // namespace console
