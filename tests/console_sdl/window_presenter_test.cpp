// SPDX-License-Identifier: MIT
// Which parts of the picture the window sends again after a change.

#include "console/sdl/window_presenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace console {
namespace {

std::vector<std::uint8_t> Blank() {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(Surface::kWidth * Surface::kHeight), 0);
}

void Set(std::vector<std::uint8_t>& pixels, int x, int y) {
  pixels[static_cast<std::size_t>(y * Surface::kWidth + x)] = 14;
}

TEST(WindowPresenter, ChangedBandsCoverEveryChangedPixelAndLittleElse) {
  const auto before = Blank();
  EXPECT_TRUE(WindowPresenter::ChangedBands(before, before).empty());

  // The cursor leaves line 1 and reaches line 14: two bands, not the rows between them.
  auto after = Blank();
  for (int y = 40; y < 48; ++y) Set(after, 13, y);
  for (int y = 144; y < 152; ++y) Set(after, 17, y);
  EXPECT_EQ(WindowPresenter::ChangedBands(before, after),
            (std::vector<PixelRect>{{13, 40, 1, 8}, {17, 144, 1, 8}}));

  // Rows a few apart are one band, as wide as the changes in all of them.
  after = Blank();
  Set(after, 100, 10);
  Set(after, 50, 14);
  Set(after, 639, 18);
  EXPECT_EQ(WindowPresenter::ChangedBands(before, after),
            (std::vector<PixelRect>{{50, 10, 590, 9}}));

  // Many bands are sent as the box around them.
  after = Blank();
  for (int y = 0; y < 200; y += 20) Set(after, y + 5, y);
  EXPECT_EQ(WindowPresenter::ChangedBands(before, after),
            (std::vector<PixelRect>{{5, 0, 181, 181}}));
}

}  // namespace
}  // namespace console
