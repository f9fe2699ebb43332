// SPDX-License-Identifier: MIT
#pragma once
// How the 640 x 200 picture is shown: with the 4:3 shape it had on a PC monitor (each pixel 2.4
// times as tall as wide, as if 640 x 480), letterboxed in whatever space there is, and sharp:
// magnified by whole numbers to at least the wanted size, and only that last step smoothed.
// The window and the screenshots both scale with PictureScaler, so they show the same pixels.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/picture/surface.h"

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

// The surface brought to `width` x `height` pixels: magnified by whole numbers, then each output
// pixel the average of the magnified area it covers (weights in 1/256 per axis, so every pixel
// is computed the same way whichever rectangle it is computed in). Set up once per size; Scale
// then fills any rectangle of the output, which is how the window redraws only what changed.
// One scaler serves one thread.
class PictureScaler {
 public:
  PictureScaler(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // The output pixels that depend on the surface pixels of `source` (surface coordinates).
  PixelRect OutputRectOf(const PixelRect& source) const;

  // Writes the output pixels of `area` (output coordinates, inside the output) as 0xFFRRGGBB;
  // `out` is where the area's top-left pixel goes, `stride` the pixels from one row to the next.
  void Scale(const Surface& surface, const PixelRect& area, std::uint32_t* out,
             std::ptrdiff_t stride) const;

  // As Scale, but an output row that is a copy of the same one source row as the row above it
  // (most rows of a magnified picture) is not written again: the distinct rows go to `out` one
  // after another, `stride` apart, and `row_of[i]` names the one that output row area.y + i
  // shows. Returns how many were written: DistinctRows(area.y, area.h).
  int ScaleDistinctRows(const Surface& surface, const PixelRect& area, std::uint32_t* out,
                        std::ptrdiff_t stride, int* row_of) const;
  // How many distinct rows ScaleDistinctRows writes for the `rows` output rows from `y` on.
  int DistinctRows(int y, int rows) const;
  // How many output rows from `y` on (at most `rows`) give at most `distinct` distinct rows.
  int RowsWithDistinct(int y, int rows, int distinct) const;

  // The same pixels as Scale, each computed from all its weights without Scale's shortcuts
  // (rows and pixels of one colour taken whole): what Scale is checked and measured against.
  void ScalePlain(const Surface& surface, const PixelRect& area, std::uint32_t* out,
                  std::ptrdiff_t stride) const;

 private:
  struct Tap {
    int source = 0;
    int weight = 0;  // of 256
  };
  struct Taps {
    int first = 0;  // into taps_
    int count = 0;
  };
  struct Axis {
    std::vector<Taps> outputs;      // per output pixel
    std::vector<Tap> taps;          // all of them, output by output
    std::vector<int> first_output;  // per source pixel
    std::vector<int> last_output;   // per source pixel
    // When no output pixel has more than two taps: per output pixel the first and the last
    // source pixel (the same for one tap) and the first one's weight.
    bool two_taps = false;
    std::vector<int> first_source;
    std::vector<int> second_source;
    std::vector<int> first_weight;
    const Tap* TapsOf(int output) const { return taps.data() + outputs[output].first; }
  };
  static Axis MakeAxis(int source_size, int factor, int out_size);
  // Scale for a run of output rows: what the scratch rows are sized for. `past_cache`: the
  // rows copied whole bypass the cache (the area is large).
  struct Distinct {
    int* row_of = nullptr;  // per output row of the whole area
    int area_y = 0;
    int written = 0;
    int last_single = -1;  // the source row the last output row copied alone, or -1
  };
  void ScaleRun(const Surface& surface, const PixelRect& area, std::uint32_t* out,
                std::ptrdiff_t stride, bool past_cache, Distinct* distinct = nullptr) const;
  // The source row output row `y` copies alone, or -1 when it blends rows.
  int SingleSource(int y) const;
  // Source rows one run of Scale reads: 8 of them are one text row of the bitmap font.
  static constexpr int kSourceRowsPerRun = 16;

  int width_;
  int height_;
  Axis columns_;
  Axis rows_;
  // Scratch rows of Scale, kept from call to call so that a frame allocates nothing; a run's
  // worth of source rows at most.
  mutable std::vector<std::uint16_t> across_;
  mutable std::vector<std::uint32_t> packed_;
  mutable std::vector<std::uint8_t> is_packed_;
  mutable std::vector<std::size_t> same_as_;  // per source row: the first equal row above it
  mutable std::vector<std::uint16_t> plain_across_;
  mutable std::vector<std::uint32_t> plain_packed_;
  mutable std::vector<std::uint8_t> plain_is_packed_;
};

// The surface as it shows at `width` x `height`, pixels 0xRRGGBB; PictureScaler over all of it.
std::vector<std::uint32_t> SharpScale(const Surface& surface, int width, int height);

}  // namespace console
