// SPDX-License-Identifier: MIT
#pragma once
// The diary's icon on its window (_NET_WM_ICON on X11): the 128 px picture of the icon set that
// is installed into the hicolor theme, compiled into the program so no file is looked up.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace console {

struct IconPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;  // 4 bytes a pixel, rows top down
};

// The compiled-in icon, decoded; nothing when the PNG cannot be read.
std::optional<IconPicture> WindowIconPicture();

// Puts the icon on `window`; a window without one is no failure, so nothing is reported.
void SetWindowIcon(SDL_Window* window);

}  // namespace console
