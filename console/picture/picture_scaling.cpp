// SPDX-License-Identifier: MIT
#include "console/picture/picture_scaling.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace console {
namespace {

constexpr int kOne = 256;  // the weight of a whole output pixel along one axis

int CeilDiv(int a, int b) {
  return (a + b - 1) / b;
}

std::size_t Index(int i) {
  return static_cast<std::size_t>(i);
}

// Output rows blended from more source rows than this (pictures far smaller than the surface)
// are computed without the shortcut that compares the rows' packed pixels.
constexpr int kMaxBlendedRows = 4;

std::uint32_t PackRgb(int r, int g, int b) {
  return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) |
         (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

// Two colours in 256ths per channel, `weight` 256ths of the first: the channels across of an
// output pixel that sees two source pixels.
void BlendAcross(const std::array<std::uint16_t, 3>& first,
                 const std::array<std::uint16_t, 3>& second, int weight, std::uint16_t* out) {
  const int other = kOne - weight;
  out[0] = static_cast<std::uint16_t>((weight * first[0] + other * second[0]) / kOne);
  out[1] = static_cast<std::uint16_t>((weight * first[1] + other * second[1]) / kOne);
  out[2] = static_cast<std::uint16_t>((weight * first[2] + other * second[2]) / kOne);
}

// Three channels of 256ths, rounded to 0xFFRRGGBB.
std::uint32_t Pack(const std::uint16_t* in) {
  return PackRgb((in[0] + kOne / 2) / kOne, (in[1] + kOne / 2) / kOne, (in[2] + kOne / 2) / kOne);
}

// Areas of more output pixels than this are written past the cache: a window of megabytes that
// nothing here reads back would only push the scaler's own rows out of it.
constexpr long kStreamingPixels = 1L << 20;

// One output row that is a copy of a packed row.
void CopyRow(std::uint32_t* out, const std::uint32_t* in, int w, bool past_cache) {
#if defined(__SSE2__)
  if (past_cache) {
    int x = 0;
    for (; x < w && (reinterpret_cast<std::uintptr_t>(out + x) & 15u) != 0; ++x) out[x] = in[x];
    for (; x + 4 <= w; x += 4) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + x),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)));
    }
    for (; x < w; ++x) out[x] = in[x];
    return;
  }
#endif
  std::memcpy(out, in, Index(w) * sizeof(std::uint32_t));
}

// Makes the rows written past the cache visible to whoever reads the output next.
void FinishRows(bool past_cache) {
#if defined(__SSE2__)
  if (past_cache) _mm_sfence();
#endif
}

}  // namespace

int DefaultWindowScale(int usable_width, int usable_height) {
  return std::max(1, std::min(usable_width / kPictureWidth, usable_height / kPictureHeight));
}

PixelRect LetterboxRect(int width, int height) {
  if (width <= 0 || height <= 0) return PixelRect{};
  PixelRect rect;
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
  return Magnification{std::max(1, CeilDiv(width, Surface::kWidth)),
                       std::max(1, CeilDiv(height, Surface::kHeight))};
}

// Area weights from `source_size` pixels, each magnified `factor` times, to `out_size` pixels,
// rounded to 1/256 so that each output pixel's weights add up to exactly one.
PictureScaler::Axis PictureScaler::MakeAxis(int source_size, int factor, int out_size) {
  Axis axis;
  axis.outputs.resize(Index(out_size));
  axis.first_output.assign(Index(source_size), INT_MAX);
  axis.last_output.assign(Index(source_size), -1);
  const double magnified = static_cast<double>(source_size) * factor;
  const double step = magnified / out_size;  // magnified pixels per output pixel
  std::vector<Tap> exact;
  for (int i = 0; i < out_size; ++i) {
    const double begin = i * step;
    const double end = (i + 1) * step;
    exact.clear();
    for (int s = static_cast<int>(begin / factor); s < source_size; ++s) {
      const double covered = std::min(end, (s + 1.0) * factor) - std::max(begin, 1.0 * s * factor);
      if (covered <= 0) {
        if (s * factor >= end) break;
        continue;
      }
      axis.first_output[Index(s)] = std::min(axis.first_output[Index(s)], i);
      axis.last_output[Index(s)] = std::max(axis.last_output[Index(s)], i);
      exact.push_back(Tap{s, static_cast<int>(std::lround(covered / step * kOne))});
    }
    // Rounding may leave the sum a little off one: the largest share takes the difference.
    int sum = 0;
    for (const Tap& tap : exact) sum += tap.weight;
    auto largest = std::max_element(exact.begin(), exact.end(),
                                    [](const Tap& a, const Tap& b) { return a.weight < b.weight; });
    if (largest != exact.end()) largest->weight += kOne - sum;
    axis.outputs[Index(i)].first = static_cast<int>(axis.taps.size());
    for (const Tap& tap : exact) {
      if (tap.weight > 0) axis.taps.push_back(tap);
    }
    axis.outputs[Index(i)].count =
        static_cast<int>(axis.taps.size()) - axis.outputs[Index(i)].first;
  }
  axis.two_taps = std::all_of(axis.outputs.begin(), axis.outputs.end(),
                              [](const Taps& taps) { return taps.count <= 2; });
  if (axis.two_taps) {
    for (int i = 0; i < out_size; ++i) {
      const Tap* tap = axis.TapsOf(i);
      const int count = axis.outputs[Index(i)].count;
      axis.first_source.push_back(tap[0].source);
      axis.second_source.push_back(tap[count - 1].source);
      axis.first_weight.push_back(count == 1 ? kOne : tap[0].weight);
    }
  }
  return axis;
}

PictureScaler::PictureScaler(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
  const Magnification m = SharpMagnification(width_, height_);
  columns_ = MakeAxis(Surface::kWidth, m.x, width_);
  rows_ = MakeAxis(Surface::kHeight, m.y, height_);
}

PixelRect PictureScaler::OutputRectOf(const PixelRect& source) const {
  const int x0 = std::clamp(source.x, 0, Surface::kWidth - 1);
  const int y0 = std::clamp(source.y, 0, Surface::kHeight - 1);
  const int x1 = std::clamp(source.x + source.w - 1, 0, Surface::kWidth - 1);
  const int y1 = std::clamp(source.y + source.h - 1, 0, Surface::kHeight - 1);
  if (source.w <= 0 || source.h <= 0) return PixelRect{};
  const int out_x0 = std::min(columns_.first_output[Index(x0)], width_ - 1);
  const int out_y0 = std::min(rows_.first_output[Index(y0)], height_ - 1);
  const int out_x1 = std::max(columns_.last_output[Index(x1)], out_x0);
  const int out_y1 = std::max(rows_.last_output[Index(y1)], out_y0);
  return PixelRect{out_x0, out_y0, out_x1 - out_x0 + 1, out_y1 - out_y0 + 1};
}

void PictureScaler::Scale(const Surface& surface, const PixelRect& area, std::uint32_t* out_area,
                          std::ptrdiff_t stride) const {
  const int x0 = area.x;
  const int y0 = area.y;
  const int x1 = area.x + area.w;  // one past the end
  const int y1 = area.y + area.h;
  if (x0 < 0 || y0 < 0 || x1 > width_ || y1 > height_ || x0 >= x1 || y0 >= y1) return;
  // Output rows in runs that read at most kSourceRowsPerRun source rows (or the rows of one
  // output row, when it reads more): the scratch rows then hold a few rows, not the whole
  // picture across, however wide the window. Every pixel comes out the same in any run.
  auto first_source = [this](int y) { return rows_.TapsOf(y)[0].source; };
  auto last_source = [this](int y) {
    return rows_.TapsOf(y)[rows_.outputs[Index(y)].count - 1].source;
  };
  const bool past_cache = static_cast<long>(area.w) * area.h > kStreamingPixels;
  for (int y = y0; y < y1;) {
    const int run_first = first_source(y);
    int end = y + 1;
    while (end < y1 && last_source(end) - run_first < kSourceRowsPerRun) ++end;
    ScaleRun(surface, PixelRect{x0, y, area.w, end - y}, out_area + (y - y0) * stride, stride,
             past_cache);
    y = end;
  }
  FinishRows(past_cache);
}

int PictureScaler::SingleSource(int y) const {
  return rows_.outputs[Index(y)].count == 1 ? rows_.TapsOf(y)[0].source : -1;
}

int PictureScaler::DistinctRows(int y, int rows) const {
  int distinct = 0;
  int last = -1;
  for (int row = y; row < y + rows && row < height_; ++row) {
    const int single = SingleSource(row);
    if (single < 0 || single != last) ++distinct;
    last = single;
  }
  return distinct;
}

int PictureScaler::RowsWithDistinct(int y, int rows, int distinct) const {
  int count = 0;
  int last = -1;
  int row = y;
  for (; row < y + rows && row < height_; ++row) {
    const int single = SingleSource(row);
    if (single < 0 || single != last) {
      if (count == distinct) break;
      ++count;
    }
    last = single;
  }
  return row - y;
}

int PictureScaler::ScaleDistinctRows(const Surface& surface, const PixelRect& area,
                                     std::uint32_t* out, std::ptrdiff_t stride, int* row_of) const {
  const int x1 = area.x + area.w;
  const int y1 = area.y + area.h;
  if (area.x < 0 || area.y < 0 || x1 > width_ || y1 > height_ || area.w <= 0 || area.h <= 0) {
    return 0;
  }
  auto first_source = [this](int y) { return rows_.TapsOf(y)[0].source; };
  auto last_source = [this](int y) {
    return rows_.TapsOf(y)[rows_.outputs[Index(y)].count - 1].source;
  };
  Distinct distinct{row_of, area.y, 0, -1};
  for (int y = area.y; y < y1;) {
    const int run_first = first_source(y);
    int end = y + 1;
    while (end < y1 && last_source(end) - run_first < kSourceRowsPerRun) ++end;
    ScaleRun(surface, PixelRect{area.x, y, area.w, end - y}, out, stride, false, &distinct);
    y = end;
  }
  return distinct.written;
}

void PictureScaler::ScaleRun(const Surface& surface, const PixelRect& area, std::uint32_t* out_area,
                             std::ptrdiff_t stride, bool past_cache, Distinct* distinct) const {
  const int x0 = area.x;
  const int y0 = area.y;
  const int x1 = area.x + area.w;  // one past the end
  const int y1 = area.y + area.h;
  const int w = x1 - x0;

  // A whole pixel of each colour, in 256ths per channel: what every output pixel that sees only
  // one colour gets, since its weights add up to exactly 256.
  std::array<std::array<std::uint16_t, 3>, 16> whole{};
  std::array<std::uint32_t, 16> opaque{};
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t rgb = surface.Rgb(i);
    whole[Index(i)] = {static_cast<std::uint16_t>(((rgb >> 16) & 0xFF) * kOne),
                       static_cast<std::uint16_t>(((rgb >> 8) & 0xFF) * kOne),
                       static_cast<std::uint16_t>((rgb & 0xFF) * kOne)};
    opaque[Index(i)] = 0xFF000000u | rgb;
  }

  const Taps& top = rows_.outputs[Index(y0)];
  const Taps& bottom = rows_.outputs[Index(y1 - 1)];
  const int s0 = rows_.taps[Index(top.first)].source;
  const int s1 = rows_.taps[Index(bottom.first + bottom.count - 1)].source;
  const std::size_t source_rows = Index(s1 - s0 + 1);
  const Taps& left = columns_.outputs[Index(x0)];
  const Taps& right = columns_.outputs[Index(x1 - 1)];
  const int c0 = columns_.taps[Index(left.first)].source;
  const int c1 = columns_.taps[Index(right.first + right.count - 1)].source;

  // Each source row the area needs, first scaled across: three channels of sums of 256ths. A row
  // equal to the one above it (over the columns the area reads) is not scaled again: `same_as_`
  // names the first of such a run, and everything below reads that one.
  const std::size_t row_values = Index(w) * 3;
  // Where every output pixel has at most two taps on both axes (every picture at least as large
  // as the surface), the channels across are needed only where two rows blend into pixels that
  // differ: they are then worked out for those pixels alone, from the source pixels, and the
  // rows keep only their packed pixels.
  const bool across_on_demand = columns_.two_taps && rows_.two_taps;
  if (!across_on_demand) across_.resize(source_rows * row_values);
  same_as_.resize(source_rows);
  packed_.resize(source_rows * Index(w));
  is_packed_.assign(source_rows, 0);
  std::uint16_t* const across = across_.data();  // unused while across_on_demand
  const std::uint8_t* pixels = surface.Pixels().data();
  for (int s = s0; s <= s1; ++s) {
    const std::size_t k = Index(s - s0);
    const std::uint8_t* source_row = pixels + Index(s) * Surface::kWidth;
    if (s > s0 &&
        std::memcmp(source_row + c0, source_row - Surface::kWidth + c0, Index(c1 - c0 + 1)) == 0) {
      same_as_[k] = same_as_[k - 1];
      continue;
    }
    same_as_[k] = k;
    std::uint32_t* packed = packed_.data() + k * Index(w);
    if (across_on_demand) {
      const int* first = columns_.first_source.data();
      const int* second = columns_.second_source.data();
      const int* weight = columns_.first_weight.data();
      for (int x = x0; x < x1; ++x, ++packed) {
        const unsigned a = source_row[first[x]] & 15u;
        const unsigned b = source_row[second[x]] & 15u;
        if (a == b) {
          *packed = opaque[a];
          continue;
        }
        std::uint16_t value[3];
        BlendAcross(whole[a], whole[b], weight[x], value);
        *packed = Pack(value);
      }
      is_packed_[k] = 1;
      continue;
    }
    std::uint16_t* out = across_.data() + k * row_values;
    if (columns_.two_taps) {
      // At most two source pixels per output pixel, wherever the picture is no narrower than
      // the surface: the taps from flat tables, and the packed pixel at once.
      const int* first = columns_.first_source.data();
      const int* second = columns_.second_source.data();
      const int* weight = columns_.first_weight.data();
      for (int x = x0; x < x1; ++x, out += 3, ++packed) {
        const unsigned a = source_row[first[x]] & 15u;
        const unsigned b = source_row[second[x]] & 15u;
        if (a == b) {
          const auto& c = whole[a];
          out[0] = c[0];
          out[1] = c[1];
          out[2] = c[2];
          *packed = opaque[a];
          continue;
        }
        BlendAcross(whole[a], whole[b], weight[x], out);
        *packed = Pack(out);
      }
      is_packed_[k] = 1;
      continue;
    }
    for (int x = x0; x < x1; ++x, out += 3) {
      const Taps& taps = columns_.outputs[Index(x)];
      const Tap* tap = columns_.TapsOf(x);
      const unsigned first = source_row[tap[0].source] & 15u;
      bool one_colour = true;
      for (int t = 1; t < taps.count; ++t) {
        one_colour = one_colour && (source_row[tap[t].source] & 15u) == first;
      }
      if (one_colour) {
        const auto& c = whole[first];
        out[0] = c[0];
        out[1] = c[1];
        out[2] = c[2];
        continue;
      }
      int r = 0;
      int g = 0;
      int b = 0;
      for (int t = 0; t < taps.count; ++t) {
        const auto& c = whole[source_row[tap[t].source] & 15u];
        r += tap[t].weight * c[0];
        g += tap[t].weight * c[1];
        b += tap[t].weight * c[2];
      }
      out[0] = static_cast<std::uint16_t>(r / kOne);
      out[1] = static_cast<std::uint16_t>(g / kOne);
      out[2] = static_cast<std::uint16_t>(b / kOne);
    }
  }

  // Then down. Each distinct source row is packed once, when first needed. Most output rows come
  // from one source row alone and are copies of it. A blended output pixel whose source pixels
  // pack to the same value is that value too: the blend lies between them, within the same
  // rounding step; so only pixels where the rows differ are blended.
  auto packed_row = [&](int source) {
    const std::size_t k = same_as_[Index(source - s0)];
    std::uint32_t* row = packed_.data() + k * Index(w);
    if (is_packed_[k] == 0) {
      const std::uint16_t* in = across + k * row_values;
      for (int x = 0; x < w; ++x, in += 3) row[x] = Pack(in);
      is_packed_[k] = 1;
    }
    return static_cast<const std::uint32_t*>(row);
  };
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* out = out_area + (y - y0) * stride;
    const Taps& taps = rows_.outputs[Index(y)];
    const Tap* tap = rows_.TapsOf(y);
    if (distinct != nullptr) {
      // A copy of the source row the row above copied alone is that row again.
      const int single = taps.count == 1 ? tap[0].source : -1;
      int& row_of = distinct->row_of[y - distinct->area_y];
      if (single >= 0 && single == distinct->last_single) {
        row_of = distinct->written - 1;
        continue;
      }
      distinct->last_single = single;
      row_of = distinct->written++;
      out = out_area + row_of * stride;
    }
    const std::uint32_t* first = packed_row(tap[0].source);
    bool one_row = true;
    for (int t = 1; t < taps.count; ++t) {
      one_row = one_row && packed_row(tap[t].source) == first;
    }
    if (one_row) {
      CopyRow(out, first, w, past_cache);
      continue;
    }
    if (taps.count == 2 && across_on_demand) {
      const std::uint32_t* pa = packed_row(tap[0].source);
      const std::uint32_t* pb = packed_row(tap[1].source);
      const std::uint8_t* row_a = pixels + Index(tap[0].source) * Surface::kWidth;
      const std::uint8_t* row_b = pixels + Index(tap[1].source) * Surface::kWidth;
      const int* first_tap = columns_.first_source.data() + x0;
      const int* second_tap = columns_.second_source.data() + x0;
      const int* first_weight = columns_.first_weight.data() + x0;
      auto across_at = [&](const std::uint8_t* row, int x, std::uint16_t* value) {
        const unsigned a = row[first_tap[x]] & 15u;
        const unsigned b = row[second_tap[x]] & 15u;
        if (a == b) {
          value[0] = whole[a][0];
          value[1] = whole[a][1];
          value[2] = whole[a][2];
        } else {
          BlendAcross(whole[a], whole[b], first_weight[x], value);
        }
      };
      const int wa = tap[0].weight;
      const int wb = tap[1].weight;
      constexpr int kHalf = kOne * kOne / 2;
      for (int x = 0; x < w; ++x) {
        if (pa[x] == pb[x]) {
          out[x] = pa[x];
          continue;
        }
        std::uint16_t ia[3];
        std::uint16_t ib[3];
        across_at(row_a, x, ia);
        across_at(row_b, x, ib);
        out[x] = PackRgb((wa * ia[0] + wb * ib[0] + kHalf) / (kOne * kOne),
                         (wa * ia[1] + wb * ib[1] + kHalf) / (kOne * kOne),
                         (wa * ia[2] + wb * ib[2] + kHalf) / (kOne * kOne));
      }
      continue;
    }
    if (taps.count == 2) {
      // The usual blend, between two rows: the rows' pointers once, not per pixel.
      const std::uint32_t* pa = packed_row(tap[0].source);
      const std::uint32_t* pb = packed_row(tap[1].source);
      const std::uint16_t* ia = across + same_as_[Index(tap[0].source - s0)] * row_values;
      const std::uint16_t* ib = across + same_as_[Index(tap[1].source - s0)] * row_values;
      const int wa = tap[0].weight;
      const int wb = tap[1].weight;
      constexpr int kHalf = kOne * kOne / 2;
      for (int x = 0; x < w; ++x, ia += 3, ib += 3) {
        if (pa[x] == pb[x]) {
          out[x] = pa[x];
          continue;
        }
        out[x] = PackRgb((wa * ia[0] + wb * ib[0] + kHalf) / (kOne * kOne),
                         (wa * ia[1] + wb * ib[1] + kHalf) / (kOne * kOne),
                         (wa * ia[2] + wb * ib[2] + kHalf) / (kOne * kOne));
      }
      continue;
    }
    const bool compare = taps.count <= kMaxBlendedRows;
    std::array<const std::uint32_t*, kMaxBlendedRows> packed{};
    if (compare) {
      for (int t = 0; t < taps.count; ++t) packed[Index(t)] = packed_row(tap[t].source);
    }
    for (int x = 0; x < w; ++x) {
      if (compare) {
        const std::uint32_t value = packed[0][x];
        bool same = true;
        for (int t = 1; t < taps.count; ++t) same = same && packed[Index(t)][x] == value;
        if (same) {
          out[x] = value;
          continue;
        }
      }
      int r = 0;
      int g = 0;
      int b = 0;
      for (int t = 0; t < taps.count; ++t) {
        const std::uint16_t* v =
            across + same_as_[Index(tap[t].source - s0)] * row_values + Index(x) * 3;
        r += tap[t].weight * v[0];
        g += tap[t].weight * v[1];
        b += tap[t].weight * v[2];
      }
      constexpr int kHalf = kOne * kOne / 2;
      out[x] = PackRgb((r + kHalf) / (kOne * kOne), (g + kHalf) / (kOne * kOne),
                       (b + kHalf) / (kOne * kOne));
    }
  }
}

void PictureScaler::ScalePlain(const Surface& surface, const PixelRect& area,
                               std::uint32_t* out_area, std::ptrdiff_t stride) const {
  const int x0 = area.x;
  const int y0 = area.y;
  const int x1 = area.x + area.w;  // one past the end
  const int y1 = area.y + area.h;
  if (x0 < 0 || y0 < 0 || x1 > width_ || y1 > height_ || x0 >= x1 || y0 >= y1) return;
  const int w = x1 - x0;

  std::array<std::array<int, 3>, 16> palette{};
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t rgb = surface.Rgb(i);
    palette[Index(i)] = {static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                         static_cast<int>(rgb & 0xFF)};
  }

  // Each source row the area needs, first scaled across: three channels of sums of 256ths.
  const Taps& top = rows_.outputs[Index(y0)];
  const Taps& bottom = rows_.outputs[Index(y1 - 1)];
  const int s0 = rows_.taps[Index(top.first)].source;
  const int s1 = rows_.taps[Index(bottom.first + bottom.count - 1)].source;
  const std::size_t row_values = Index(w) * 3;
  plain_across_.resize(Index(s1 - s0 + 1) * row_values);
  std::uint16_t* const across = plain_across_.data();
  const std::uint8_t* pixels = surface.Pixels().data();
  for (int s = s0; s <= s1; ++s) {
    const std::uint8_t* source_row = pixels + Index(s) * Surface::kWidth;
    std::uint16_t* out = across + Index(s - s0) * row_values;
    for (int x = x0; x < x1; ++x, out += 3) {
      const Taps& taps = columns_.outputs[Index(x)];
      const Tap* tap = columns_.TapsOf(x);
      int r = 0;
      int g = 0;
      int b = 0;
      for (int t = 0; t < taps.count; ++t) {
        const auto& c = palette[source_row[tap[t].source] & 15u];
        r += tap[t].weight * c[0];
        g += tap[t].weight * c[1];
        b += tap[t].weight * c[2];
      }
      out[0] = static_cast<std::uint16_t>(r);
      out[1] = static_cast<std::uint16_t>(g);
      out[2] = static_cast<std::uint16_t>(b);
    }
  }

  // Then down: most rows come from one source row alone, and those are packed once and copied.
  plain_packed_.resize(Index(s1 - s0 + 1) * Index(w));
  plain_is_packed_.assign(Index(s1 - s0 + 1), 0);
  auto pack = [](int r, int g, int b) {
    return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) |
           (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
  };
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* out = out_area + (y - y0) * stride;
    const Taps& taps = rows_.outputs[Index(y)];
    const Tap* tap = rows_.TapsOf(y);
    if (taps.count == 1) {
      const std::size_t k = Index(tap[0].source - s0);
      std::uint32_t* row = plain_packed_.data() + k * Index(w);
      if (plain_is_packed_[k] == 0) {
        const std::uint16_t* in = across + k * row_values;
        for (int x = 0; x < w; ++x, in += 3) {
          row[x] =
              pack((in[0] + kOne / 2) / kOne, (in[1] + kOne / 2) / kOne, (in[2] + kOne / 2) / kOne);
        }
        plain_is_packed_[k] = 1;
      }
      std::memcpy(out, row, Index(w) * sizeof(std::uint32_t));
      continue;
    }
    for (int x = 0; x < w; ++x) {
      int r = 0;
      int g = 0;
      int b = 0;
      for (int t = 0; t < taps.count; ++t) {
        const std::uint16_t* in = across + Index(tap[t].source - s0) * row_values + Index(x) * 3;
        r += tap[t].weight * in[0];
        g += tap[t].weight * in[1];
        b += tap[t].weight * in[2];
      }
      constexpr int kHalf = kOne * kOne / 2;
      out[x] = pack((r + kHalf) / (kOne * kOne), (g + kHalf) / (kOne * kOne),
                    (b + kHalf) / (kOne * kOne));
    }
  }
}

std::vector<std::uint32_t> SharpScale(const Surface& surface, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const PictureScaler scaler(width, height);
  std::vector<std::uint32_t> out(Index(width) * Index(height));
  scaler.Scale(surface, PixelRect{0, 0, width, height}, out.data(), width);
  for (std::uint32_t& pixel : out) pixel &= 0xFFFFFFu;
  return out;
}

}  // namespace console
