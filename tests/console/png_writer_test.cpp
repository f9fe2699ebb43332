// SPDX-License-Identifier: MIT
#include "console/picture/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <iterator>

#include "tests/support/scripted_console.h"
#include "tests/support/temporary_folder.h"

namespace console {
namespace {

// Reads a PNG back as 0xRRGGBB pixels; empty when it cannot.
std::vector<std::uint32_t> ReadRgb(const std::string& path, int& width, int& height) {
  // libpng's simplified API needs the struct zeroed and its version set before the first read
  // call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Set between the two read calls: the header has filled in the size by now, and both
  // PNG_IMAGE_SIZE and the final read go by this format, three bytes per pixel in the order red,
  // green, blue.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without padding, which the loop below relies on. A failure
  // returns before width and height are written, so callers keep their zeros.
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<std::uint32_t> rgb;
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
    // The bytes FF, FF, 55 become 0xFFFF55.
    rgb.push_back(static_cast<std::uint32_t>(bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2]));
  }
  return rgb;
}

TEST(PngWriter, WritesPixelsThatReadBackUnchanged) {
  const test_support::TemporaryFolder temp("png_writer");
  const std::string path = (temp.path() / "round_trip.png").string();
  // 0x123456 has three different bytes, so any swap of channels would show.
  const std::vector<std::uint32_t> rgb = {0x000000, 0x0000AA, 0xFFFF55,
                                          0x123456, 0xFFFFFF, 0xAA5500};
  ASSERT_TRUE(WriteRgbPng(path, 3, 2, rgb));
  int width = 0;
  int height = 0;
  EXPECT_EQ(ReadRgb(path, width, height), rgb);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
}

TEST(PngWriter, RefusesWrongSizesAndUnwritablePaths) {
  const test_support::TemporaryFolder temp("png_writer");
  const std::string dir = temp.path().string();
  // Five pixels where 3 x 2 needs six.
  EXPECT_FALSE(WriteRgbPng(dir + "/short.png", 3, 2, std::vector<std::uint32_t>(5)));
  // Here the pixel count does match the size, 0 for 0 x 0, and the call must still fail.
  EXPECT_FALSE(WriteRgbPng(dir + "/empty.png", 0, 0, {}));
  EXPECT_FALSE(std::filesystem::exists(dir + "/short.png"));
  EXPECT_FALSE(WriteRgbPng(dir + "/no/such/folder/x.png", 1, 1, {0}));
}

TEST(PngWriter, ReplacesAPlantedSymlinkWithAPrivateFile) {
  namespace fs = std::filesystem;
  const test_support::TemporaryFolder temp("png_writer");
  const fs::path& dir = temp.path();
  fs::create_symlink(dir / "outside.png", dir / "shot.png");  // dangling
  ASSERT_TRUE(WriteRgbPng((dir / "shot.png").string(), 1, 1, {0x0000AA}));
  // symlink_status does not follow links, so this checks that nothing was written through the link
  // to its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "outside.png")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "shot.png")));
  EXPECT_EQ(fs::status(dir / "shot.png").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  int width = 0;
  int height = 0;
  EXPECT_EQ(ReadRgb((dir / "shot.png").string(), width, height),
            std::vector<std::uint32_t>{0x0000AA});
  // Nothing but the picture is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(PngWriter, SurfaceIsWrittenInTheColoursShown) {
  Surface s;
  s.SetBackground(kBlue);
  s.SetColor(kYellow);
  // Both ends are drawn, so the line fills row 0 and rgb[640] is the first pixel of row 1.
  s.DrawLine(0, 0, 639, 0);
  const test_support::TemporaryFolder temp("png_writer");
  const std::string path = (temp.path() / "surface.png").string();
  ASSERT_TRUE(WritePng(s, path));
  int width = 0;
  int height = 0;
  const std::vector<std::uint32_t> rgb = ReadRgb(path, width, height);
  // Stops the test before the indexing below if the read failed and rgb is empty.
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 200);
  EXPECT_EQ(rgb[0], 0xFFFF55u);
  EXPECT_EQ(rgb[639], 0xFFFF55u);
  EXPECT_EQ(rgb[640], 0x0000AAu);  // index 0 shows the background
}

}  // namespace
}  // namespace console
