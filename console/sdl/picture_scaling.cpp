// SPDX-License-Identifier: MIT
#include "console/sdl/picture_scaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace console {
namespace {

// Rounds up for `a` >= 0 and `b` > 0: 1281 over 640 gives 1920 / 640 = 3, while 1280 gives 2.
int CeilDiv(int a, int b) {
  return (a + b - 1) / b;
}

// One output pixel of a resampling along one axis: the source pixels it covers and how much.
struct Tap {
  int source;
  double weight;
};

// Area weights from `source_size` pixels, each magnified `factor` times, to `out_size` pixels.
std::vector<std::vector<Tap>> AreaTaps(int source_size, int factor, int out_size) {
  const double magnified = static_cast<double>(source_size) * factor;
  const double step = magnified / out_size;  // magnified pixels per output pixel
  std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(out_size));
  for (int i = 0; i < out_size; ++i) {
    const double begin = i * step;
    const double end = (i + 1) * step;
    auto& out = taps[static_cast<std::size_t>(i)];
    // Starts at the source pixel that holds `begin`. With 640 pixels doubled and brought to 960,
    // `step` is 1.333: output pixel 1 spans 1.333 to 2.667 and takes 0.667 each from source pixels
    // 0 and 1, so both weigh 0.5.
    for (int s = static_cast<int>(begin / factor); s < source_size; ++s) {
      const double covered = std::min(end, (s + 1.0) * factor) - std::max(begin, 1.0 * s * factor);
      if (covered <= 0) {
        // No overlap means either that the output pixel's end is passed or that rounding chose a
        // source pixel just before `begin`, which is skipped.
        if (s * factor >= end) break;
        continue;
      }
      // Dividing by `step` makes the weights of one output pixel add up to 1, so a flat colour
      // keeps its value.
      out.push_back(Tap{s, covered / step});
    }
  }
  return taps;
}

}  // namespace

int DefaultWindowScale(int usable_width, int usable_height) {
  // The tighter axis decides: 1920 x 1040 allows 3 across but 2 down, so 2. An area of 0 x 0 still
  // gives 1.
  return std::max(1, std::min(usable_width / kPictureWidth, usable_height / kPictureHeight));
}

PixelRect LetterboxRect(int width, int height) {
  if (width <= 0 || height <= 0) return PixelRect{};
  PixelRect rect;
  // Compares width / height with 4 / 3 by cross-multiplying: 1920 x 1080 gives 5760 >= 4320, so
  // the height is filled, `w` becomes 1440 and `x` 240.
  if (static_cast<long>(width) * 3 >= static_cast<long>(height) * 4) {
    rect.h = height;
    rect.w = std::max(1, static_cast<int>(std::lround(height * 4.0 / 3.0)));
  } else {
    rect.w = width;
    rect.h = std::max(1, static_cast<int>(std::lround(width * 3.0 / 4.0)));
  }
  rect.x = (width - rect.w) / 2;
  rect.y = (height - rect.h) / 2;
  return rect;
}

Magnification SharpMagnification(int width, int height) {
  // For 1440 x 1080 this is 3 across and 6 down.
  return Magnification{std::max(1, CeilDiv(width, Surface::kWidth)),
                       std::max(1, CeilDiv(height, Surface::kHeight))};
}

std::vector<std::uint32_t> SharpScale(const Surface& surface, int width, int height) {
  const Magnification m = SharpMagnification(width, height);
  const auto columns = AreaTaps(Surface::kWidth, m.x, width);
  const auto rows = AreaTaps(Surface::kHeight, m.y, height);

  std::array<std::uint32_t, 16> palette{};
  for (int i = 0; i < 16; ++i) palette[static_cast<std::size_t>(i)] = surface.Rgb(i);

  // Neither size may be negative, as the cast would make it huge; a zero gives an empty picture.
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::array<double, 3> sum{};
      for (const Tap& row : rows[static_cast<std::size_t>(y)]) {
        for (const Tap& column : columns[static_cast<std::size_t>(x)]) {
          const std::uint32_t rgb = palette[surface.Pixel(column.source, row.source) & 15u];
          // The share of the area is the product of the two axes' shares, so both tables are built
          // once and serve all pixels.
          const double weight = row.weight * column.weight;
          sum[0] += weight * ((rgb >> 16) & 0xFF);
          sum[1] += weight * ((rgb >> 8) & 0xFF);
          sum[2] += weight * (rgb & 0xFF);
        }
      }
      std::uint32_t pixel = 0;
      for (const double channel : sum) {
        pixel =
            (pixel << 8) | static_cast<std::uint32_t>(std::clamp(std::lround(channel), 0L, 255L));
      }
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
          static_cast<std::size_t>(x)] = pixel;
    }
  }
  return out;
}

}  // namespace console
