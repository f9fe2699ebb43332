// SPDX-License-Identifier: MIT
// Reads a day line back from a PrintScreen picture of the real diary, for the scripts that run
// it: each pixel of the 640 x 200 screen is taken from the middle of its area in the picture,
// and the line's cells are read against the bitmap font as the diary tests read the scripted
// console's screen.
//   diarix_screen_text <picture.png> <line 1..14>
// prints the line's text (in light green) without its trailing blanks; exit code 1 when the
// picture cannot be read.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "diary/screen_layout.h"
#include "tests/support/scripted_console.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <picture.png> <line 1..14>\n", argv[0]);
    return 2;
  }
  const int line = std::atoi(argv[2]);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, argv[1]) == 0) {
    std::fprintf(stderr, "%s: %s\n", argv[1], image.message);
    return 1;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "%s: %s\n", argv[1], image.message);
    return 1;
  }
  const auto width = static_cast<long>(image.width);
  const auto height = static_cast<long>(image.height);
  // Only the line's colour matters: its pixels light green, all others background.
  console::Surface screen;
  const std::uint32_t green = screen.Rgb(console::kLightGreen);
  screen.SetFill(console::FillPattern::kSolid, console::kLightGreen);
  for (int y = 0; y < console::Surface::kHeight; ++y) {
    for (int x = 0; x < console::Surface::kWidth; ++x) {
      const long px = (2 * x + 1) * width / (2 * console::Surface::kWidth);
      const long py = (2 * y + 1) * height / (2 * console::Surface::kHeight);
      const std::uint8_t* p = &rgb[static_cast<std::size_t>((py * width + px) * 3)];
      const std::uint32_t shown = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
      if (shown == green) screen.FillBar(x, y, x, y);
    }
  }
  std::string text = console::BitmapTextAt(screen, diary::kLineTextX, diary::LineY(line),
                                           console::kLightGreen, 62);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::printf("%s\n", text.c_str());
  return 0;
}
