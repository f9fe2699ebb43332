// SPDX-License-Identifier: MIT
// The 4:3 window picture: default window size, letterboxing, and the sharp scale of screenshots.

#include "console/sdl/picture_scaling.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace console
