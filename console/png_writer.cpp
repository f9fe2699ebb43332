// SPDX-License-Identifier: MIT
#include "console/png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace console {

bool WriteRgbPng(const std::string& path, int width, int height,
                 const std::vector<std::uint32_t>& rgb) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return false;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(rgb.size() * 3);
  for (std::uint32_t pixel : rgb) {
    bytes.push_back(static_cast<std::uint8_t>(pixel >> 16));
    bytes.push_back(static_cast<std::uint8_t>(pixel >> 8));
    bytes.push_back(static_cast<std::uint8_t>(pixel));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr);
  png_image_free(&image);
  if (!ok) std::remove(path.c_str());  // never leave half a file behind
  return ok != 0;
}

}  // namespace console
