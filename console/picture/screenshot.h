// SPDX-License-Identifier: MIT
#pragma once
// The PNG of the screen that PrintScreen (in the window) or F12 (in a terminal) saves.

#include <filesystem>

#include "console/picture/surface.h"

namespace console {

// Writes the picture at twice 640 x 480 (the monitor's 4:3 shape) as
// screenshots/diarix_<date>_<time>.png in the drives folder, never over a file or link that is
// there. A failure is told on standard error; the program goes on.
void SaveScreenshot(const std::filesystem::path& drives_folder, const Surface& surface);

}  // namespace console
