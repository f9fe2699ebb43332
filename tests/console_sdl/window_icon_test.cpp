// SPDX-License-Identifier: MIT
// The window's icon is the 128 px picture of the installed icon set, decoded whole.

#include "console/sdl/window_icon.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>

namespace console {
namespace {

TEST(WindowIconTest, IsThe128PixelIconOfTheIconSet) {
  const auto picture = WindowIconPicture();
  ASSERT_TRUE(picture.has_value());
  ASSERT_EQ(picture->width, 128);
  ASSERT_EQ(picture->height, 128);
  ASSERT_EQ(picture->bgra.size(), 128u * 128u * 4u);

  // The same pixels as the PNG file the build installs into hicolor/128x128.
  const char* binary_dir = std::getenv("DIARIX_BINARY_DIR");
  ASSERT_NE(binary_dir, nullptr);
  const std::string file = std::string(binary_dir) + "/data/icons/128x128/diarix.png";
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, file.c_str()), 0) << file;
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint8_t> installed(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, installed.data(), 0, nullptr), 0);
  EXPECT_TRUE(installed == picture->bgra);

  // The page of the icon: a transparent corner, the blue of the day screen in the middle.
  const auto at = [&](int x, int y) { return &picture->bgra[(y * 128 + x) * 4]; };
  EXPECT_EQ(at(0, 0)[3], 0);
  const std::uint8_t* middle = at(64, 92);
  EXPECT_EQ(middle[3], 255);
  EXPECT_GT(middle[0], 0x80);  // blue
  EXPECT_LT(middle[2], 0x40);  // hardly red
}

}  // namespace
}  // namespace console
