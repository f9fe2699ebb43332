// SPDX-License-Identifier: MIT
#include "console/picture/png_writer.h"

#include <png.h>

#include <cstddef>

#include "basics/file_layer.h"

namespace console {
namespace {

// The picture encoded as a PNG file's bytes; empty when libpng fails.
std::vector<std::uint8_t> Encode(int width, int height, const std::vector<std::uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // A first call with no memory says how much the file needs.
  png_alloc_size_t size = 0;
  std::vector<std::uint8_t> file;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
    file.resize(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr))
      file.clear();
    else
      file.resize(size);
  }
  png_image_free(&image);
  return file;
}

}  // namespace

bool WriteRgbPng(const std::string& path, int width, int height,
                 const std::vector<std::uint32_t>& rgb) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return false;
  }
  std::vector<std::uint8_t> pixels;
  pixels.reserve(rgb.size() * 3);
  for (std::uint32_t pixel : rgb) {
    pixels.push_back(static_cast<std::uint8_t>(pixel >> 16));
    pixels.push_back(static_cast<std::uint8_t>(pixel >> 8));
    pixels.push_back(static_cast<std::uint8_t>(pixel));
  }
  const std::vector<std::uint8_t> file = Encode(width, height, pixels);
  if (file.empty()) return false;
  // A new file of our own (0600, created exclusively) beside the name, renamed to it when whole:
  // nothing is written through a symlink at the name, and no half picture is left.
  return basics::ReplaceFile(basics::PosixFiles(), path, file) == basics::IoResult::kOk;
}

}  // namespace console
