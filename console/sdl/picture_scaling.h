// SPDX-License-Identifier: MIT
#pragma once
// How the 640 x 200 picture is shown: with the 4:3 shape it had on a PC monitor (each pixel 2.4
// times as tall as wide, as if 640 x 480), letterboxed in whatever space there is, and sharp:
// magnified by whole numbers to at least the wanted size, and only that last step smoothed.

#include <cstdint>
#include <vector>

#include "console/surface.h"

namespace console {

inline constexpr int kPictureWidth = 640;  // the 4:3 size the picture had: 640 x 480
inline constexpr int kPictureHeight = 480;

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The largest whole multiple of 640 x 480 that fits into a desktop area, at least 1.
int DefaultWindowScale(int usable_width, int usable_height);

// The 4:3 picture as large as it fits into `width` x `height`, centred.
PixelRect LetterboxRect(int width, int height);

// The whole-number magnification of 640 x 200 that reaches at least `width` x `height`.
struct Magnification {
  int x = 1;
  int y = 1;
  friend bool operator==(const Magnification&, const Magnification&) = default;
};
Magnification SharpMagnification(int width, int height);

// The surface as it shows, `width` x `height` pixels 0xRRGGBB: magnified by whole numbers,
// then brought to the size by averaging the covered areas.
std::vector<std::uint32_t> SharpScale(const Surface& surface, int width, int height);

}  // namespace console
