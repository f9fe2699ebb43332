// SPDX-License-Identifier: MIT
#pragma once
// diarix-find as a function of its command line, so tests run it whole without a process.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "calendar/day_text.h"

namespace diarix_find {

// One run: `arguments` without the program's name, the lines found on `out`, messages on `err`,
// year files in `diary_folder` unless --folder names another; `today` is the day --on-this-day
// takes without a day of its own. Returns the exit status: 0 when a line was found, 1 when none,
// 2 for a wrong command line or a year file or folder that could not be read.
int RunFind(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            const std::filesystem::path& diary_folder, calendar::CalendarDay today);

}  // namespace diarix_find
