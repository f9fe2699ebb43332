// SPDX-License-Identifier: MIT
// The 4:3 window picture: default window size, letterboxing, and the sharp scale that the window
// and the screenshots share, whole or a rectangle at a time.

#include "console/picture/picture_scaling.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace console {
namespace {

TEST(PictureScaling, DefaultWindowIsTheLargestWholeMultipleThatFits) {
  const struct {
    int w, h, scale;
  } rows[] = {{1920, 1080, 2}, {1920, 1050, 2}, {2560, 1440, 3}, {3840, 2160, 4},
              {1366, 768, 1},  {1280, 960, 2},  {1279, 960, 1},  {600, 400, 1}};
  for (const auto& row : rows) {
    EXPECT_EQ(DefaultWindowScale(row.w, row.h), row.scale) << row.w << "x" << row.h;
  }
}

TEST(PictureScaling, LetterboxKeepsFourToThreeCentred) {
  const struct {
    int w, h;
    PixelRect rect;
  } rows[] = {
      {640, 480, {0, 0, 640, 480}},     {1920, 1080, {240, 0, 1440, 1080}},
      {1280, 1024, {0, 32, 1280, 960}}, {1000, 1000, {0, 125, 1000, 750}},
      {3000, 400, {1233, 0, 533, 400}}, {0, 480, {0, 0, 0, 0}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(LetterboxRect(row.w, row.h), row.rect) << row.w << "x" << row.h;
  }
}

TEST(PictureScaling, MagnifiesByWholeNumbersToAtLeastTheSize) {
  EXPECT_EQ(SharpMagnification(640, 480), (Magnification{1, 3}));
  EXPECT_EQ(SharpMagnification(1280, 960), (Magnification{2, 5}));
  EXPECT_EQ(SharpMagnification(1440, 1080), (Magnification{3, 6}));
  EXPECT_EQ(SharpMagnification(641, 201), (Magnification{2, 2}));
  EXPECT_EQ(SharpMagnification(320, 100), (Magnification{1, 1}));
}

TEST(PictureScaling, ScreenshotIsSharpWithTheShapeOfTheMonitor) {
  Surface surface;
  surface.SetBackground(kBlue);
  surface.Clear();
  surface.SetFill(FillPattern::kSolid, kRed);
  surface.FillBar(0, 0, 639, 99);  // the top half red, the bottom half background
  surface.SetColor(kYellow);
  surface.DrawLine(10, 0, 10, 50);     // one pixel wide
  surface.DrawLine(0, 150, 639, 150);  // one pixel tall

  const int w = 1280;
  const int h = 960;
  const auto rgb = SharpScale(surface, w, h);
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(w * h));
  auto at = [&](int x, int y) { return rgb[static_cast<std::size_t>(y * w + x)]; };
  constexpr std::uint32_t kRedRgb = 0xAA0000;
  constexpr std::uint32_t kBlueRgb = 0x0000AA;
  constexpr std::uint32_t kYellowRgb = 0xFFFF55;

  // Horizontally exactly twice: the column of x = 10 is columns 20 and 21, nothing blurs.
  EXPECT_EQ(at(19, 100), kRedRgb);
  EXPECT_EQ(at(20, 100), kYellowRgb);
  EXPECT_EQ(at(21, 100), kYellowRgb);
  EXPECT_EQ(at(22, 100), kRedRgb);

  // Vertically 4.8 times: 100 rows of red end at 480, at most one row is a blend.
  int blended_rows = 0;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t pixel = at(600, y);
    if (y < 479) {
      ASSERT_EQ(pixel, kRedRgb) << "row " << y;
    } else if (y > 481 && (y < 718 || y > 727)) {
      ASSERT_EQ(pixel, kBlueRgb) << "row " << y;
    } else if (pixel != kRedRgb && pixel != kBlueRgb && pixel != kYellowRgb) {
      ++blended_rows;
    }
  }
  // The one-pixel line at y = 150 covers rows 720 to 724.8: four whole rows and one blend.
  int yellow_rows = 0;
  for (int y = 715; y < 730; ++y) yellow_rows += at(600, y) == kYellowRgb ? 1 : 0;
  EXPECT_EQ(yellow_rows, 4);
  EXPECT_LE(blended_rows, 2);  // the red edge and the end of the line
}

// A surface with something in every colour, in lines, bars, text and single pixels.
Surface Busy() {
  Surface surface;
  surface.SetBackground(kBlue);
  surface.Clear();
  for (int colour = 0; colour < 16; ++colour) {
    surface.SetFill(FillPattern::kSolid, colour);
    surface.FillBar(colour * 40, 0, colour * 40 + 19, 199);
    surface.SetColor(15 - colour);
    surface.DrawLine(0, colour * 13, 639, 199 - colour * 13);
  }
  surface.SetColor(kYellow);
  surface.DrawText(3, 3, "Donnerstag, 30.12.2100");
  return surface;
}

// A rectangle of the output scaled alone gives exactly the pixels that scaling all of it gives
// there, at the window's sizes and at odd ones (a blend across both axes, a picture smaller than
// the surface).
TEST(PictureScaling, ARectangleScaledAloneMatchesTheWhole) {
  const Surface surface = Busy();
  const struct {
    int w, h;
  } sizes[] = {{1280, 960}, {1440, 1080}, {1000, 750}, {641, 481}, {300, 100}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
    const auto whole = SharpScale(surface, size.w, size.h);
    const PictureScaler scaler(size.w, size.h);
    const PixelRect area{size.w / 3, size.h / 5, size.w / 2, size.h / 2};
    std::vector<std::uint32_t> part(static_cast<std::size_t>(area.w * area.h), 0);
    scaler.Scale(surface, area, part.data(), area.w);
    int differing = 0;
    for (int y = 0; y < area.h; ++y) {
      for (int x = 0; x < area.w; ++x) {
        const std::uint32_t got = part[static_cast<std::size_t>(y * area.w + x)];
        const std::uint32_t want =
            whole[static_cast<std::size_t>((area.y + y) * size.w + area.x + x)];
        if (got != (0xFF000000u | want)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

// Scale takes shortcuts (rows equal to the row above, pixels of one colour, blends between rows
// that pack alike); ScalePlain computes every pixel from all its weights. Both give the same
// pixels, at the window's sizes, full screen on 1920 x 1080 and 3840 x 2160, odd sizes and
// pictures smaller than the surface (down to output rows that each read 25 source rows), whole
// and in rectangles, and again after the surface changed under the same scaler.
TEST(PictureScaling, ShortcutsGiveThePixelsOfThePlainScale) {
  Surface noisy = Busy();
  unsigned seed = 12345;
  for (int i = 0; i < 4000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>((seed >> 8) % Surface::kWidth);
    const int y = static_cast<int>((seed >> 4) % Surface::kHeight);
    noisy.SetFill(FillPattern::kSolid, static_cast<int>(seed >> 28));
    noisy.FillBar(x, y, x, y);
  }
  const Surface busy = Busy();
  const struct {
    int w, h;
  } sizes[] = {{1280, 960}, {1440, 1080}, {2880, 2160}, {1000, 750},
               {641, 481},  {300, 100},   {100, 37},    {64, 8}};
  for (const auto& size : sizes) {
    const PictureScaler scaler(size.w, size.h);
    const PixelRect areas[] = {{0, 0, size.w, size.h},
                               {size.w / 3, size.h / 5, size.w / 2, size.h / 2},
                               {size.w - 1, 0, 1, size.h}};
    for (const Surface* surface : {&busy, static_cast<const Surface*>(&noisy), &busy}) {
      for (const PixelRect& area : areas) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " area " << area.x << ","
                                        << area.y << " " << area.w << "x" << area.h);
        const std::size_t n = static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h);
        std::vector<std::uint32_t> fast(n, 0);
        std::vector<std::uint32_t> plain(n, 1);
        scaler.Scale(*surface, area, fast.data(), area.w);
        scaler.ScalePlain(*surface, area, plain.data(), area.w);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < n; ++i) differing += fast[i] != plain[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u);
      }
    }
  }
}

// The distinct rows, each output row taken from the one it names, are the rows Scale writes; a
// magnified picture needs far fewer of them than it has rows, and RowsWithDistinct stops where
// the next row would need one more than allowed.
TEST(PictureScaling, DistinctRowsRebuildTheScaledRows) {
  const Surface surface = Busy();
  const struct { int w, h; } sizes[] = {{2880, 2160}, {1280, 960}, {641, 481}, {300, 100}, {64, 8}};
  for (const auto& size : sizes) {
    const PictureScaler scaler(size.w, size.h);
    const PixelRect areas[] = {{0, 0, size.w, size.h},
                               {size.w / 3, size.h / 5, size.w / 2, size.h / 2}};
    for (const PixelRect& area : areas) {
      SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " area " << area.x << ","
                                      << area.y << " " << area.w << "x" << area.h);
      const std::size_t n = static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h);
      std::vector<std::uint32_t> whole(n, 0);
      scaler.Scale(surface, area, whole.data(), area.w);
      std::vector<std::uint32_t> distinct(n, 1);
      std::vector<int> row_of(static_cast<std::size_t>(area.h), -1);
      const int written =
          scaler.ScaleDistinctRows(surface, area, distinct.data(), area.w, row_of.data());
      EXPECT_EQ(written, scaler.DistinctRows(area.y, area.h));
      if (size.h >= 960) {
        EXPECT_LT(written * 2, area.h);
      }
      std::size_t differing = 0;
      for (int y = 0; y < area.h; ++y) {
        const int row = row_of[static_cast<std::size_t>(y)];
        ASSERT_GE(row, 0);
        ASSERT_LT(row, written);
        for (int x = 0; x < area.w; ++x) {
          differing += distinct[static_cast<std::size_t>(row * area.w + x)] !=
                               whole[static_cast<std::size_t>(y * area.w + x)]
                           ? 1
                           : 0;
        }
      }
      EXPECT_EQ(differing, 0u);
      for (const int limit : {1, 7, 40}) {
        const int rows = scaler.RowsWithDistinct(area.y, area.h, limit);
        EXPECT_LE(scaler.DistinctRows(area.y, rows), limit);
        if (rows < area.h) {
          EXPECT_GT(scaler.DistinctRows(area.y, rows + 1), limit);
        }
      }
    }
  }
}

// Whatever a change of surface pixels alters in the output lies inside OutputRectOf: the window
// sends no more than that rectangle and must not miss a pixel of it.
TEST(PictureScaling, TheOutputRectOfAChangeHoldsEveryPixelItAlters) {
  const struct {
    int w, h;
    PixelRect change;
  } cases[] = {
      {1280, 960, {0, 0, 1, 1}},     {1280, 960, {639, 199, 1, 1}}, {1280, 960, {12, 40, 8, 8}},
      {1440, 1080, {100, 57, 3, 2}}, {1000, 750, {333, 101, 1, 1}}, {641, 481, {320, 100, 1, 1}},
      {300, 100, {201, 77, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.w << "x" << c.h << " change at " << c.change.x << "," << c.change.y);
    // White on black changes every output pixel the change reaches.
    Surface surface;
    surface.Clear();
    const auto black = SharpScale(surface, c.w, c.h);
    surface.SetFill(FillPattern::kSolid, 15);
    surface.FillBar(c.change.x, c.change.y, c.change.x + c.change.w - 1,
                    c.change.y + c.change.h - 1);
    const auto after = SharpScale(surface, c.w, c.h);
    const PixelRect out = PictureScaler(c.w, c.h).OutputRectOf(c.change);
    int outside = 0;
    int inside = 0;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * c.w + x);
        if (after[i] == black[i]) continue;
        const bool in = x >= out.x && x < out.x + out.w && y >= out.y && y < out.y + out.h;
        (in ? inside : outside) += 1;
      }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0);
    // And no more than a row or column of blend around what the change covers.
    const double sx = static_cast<double>(c.w) / Surface::kWidth;
    const double sy = static_cast<double>(c.h) / Surface::kHeight;
    EXPECT_LE(out.w, static_cast<int>(c.change.w * sx) + 3);
    EXPECT_LE(out.h, static_cast<int>(c.change.h * sy) + 3);
  }
}

}  // namespace
}  // namespace console
