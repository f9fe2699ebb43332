// SPDX-License-Identifier: MIT
#include "console/sdl/window_icon.h"

#include <png.h>

#include <cstddef>

namespace console {

// Written at build time from the 128 px icon (data/CMakeLists.txt).
extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPngSize;

std::optional<IconPicture> WindowIconPicture() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, kWindowIconPng, kWindowIconPngSize) == 0)
    return std::nullopt;
  image.format = PNG_FORMAT_BGRA;
  IconPicture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.bgra.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.bgra.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

void SetWindowIcon(SDL_Window* window) {
  auto picture = WindowIconPicture();
  if (!picture) return;
  // BGRA32 names the bytes in memory order, as libpng wrote them.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(picture->bgra.data(), picture->width, picture->height, 32,
                                         picture->width * 4, SDL_PIXELFORMAT_BGRA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
  SDL_FreeSurface(surface);
}

}  // namespace console
