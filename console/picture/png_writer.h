// SPDX-License-Identifier: MIT
#pragma once
// PNG files of pictures the consoles show: for failing tests, screenshots and README images.

#include <cstdint>
#include <string>
#include <vector>

#include "console/picture/surface.h"

namespace console {

// `rgb` holds width x height pixels, 0xRRGGBB, row by row from the top. The file is made whole
// under a temporary name beside `path` (mode 0600) and then renamed to it: a file or symlink of
// that name is replaced, never written into or followed.
bool WriteRgbPng(const std::string& path, int width, int height,
                 const std::vector<std::uint32_t>& rgb);

}  // namespace console
