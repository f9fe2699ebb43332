// SPDX-License-Identifier: MIT
#include "console/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace console {
namespace {

// Writes the picture into `file` and makes it durable; false when any step fails.
bool WriteAndSync(std::FILE* file, png_image& image, const std::vector<std::uint8_t>& bytes) {
  if (!png_image_write_to_stdio(&image, file, 0, bytes.data(), 0, nullptr)) return false;
  return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

}  // namespace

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
  // A new file of our own (mkostemp: O_CREAT | O_EXCL, 0600) beside the name, renamed to it when
  // whole: nothing is written through a symlink at the name, and no half picture is left.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  bool ok = WriteAndSync(file, image, bytes);
  png_image_free(&image);
  ok = std::fclose(file) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace console
