// SPDX-License-Identifier: MIT
#pragma once
// The diary's real console: an SDL window showing the 640 x 200 surface in 4:3, the PC keyboard
// as BIOS bytes, the speaker as a square wave, the local date with a day offset, and the printer
// port as the file LPT1 in the drives folder.

#include <filesystem>
#include <memory>

#include "console/console.h"

namespace console {

std::unique_ptr<DiaryConsole> MakeWindowConsole(const std::filesystem::path& drives_folder);

}  // namespace console
