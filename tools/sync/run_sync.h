// SPDX-License-Identifier: MIT
#pragma once
// diarix-sync as a function of its command line, so tests run it whole without a process.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace diarix_sync {

// One run: `arguments` without the program's name; the diary folder is `diary_folder` unless
// --folder names another. Returns the exit status (SyncExit).
int RunSync(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            const std::filesystem::path& diary_folder);

}  // namespace diarix_sync
