// SPDX-License-Identifier: MIT
#pragma once
// Pixels of a surface as sets, so tests compare what was drawn with what should be.

#include <set>
#include <utility>

#include "console/picture/surface.h"

namespace console::pixels {

using Points = std::set<std::pair<int, int>>;

// The pixels of `surface` in `colour`.
inline Points PixelsIn(const Surface& surface, int colour) {
  Points points;
  for (int y = 0; y < Surface::kHeight; ++y) {
    for (int x = 0; x < Surface::kWidth; ++x) {
      if (surface.Pixel(x, y) == colour) points.insert({x, y});
    }
  }
  return points;
}

}  // namespace console::pixels
