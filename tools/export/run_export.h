// SPDX-License-Identifier: MIT
#pragma once
// diarix-export as a function of its command line, so tests run it whole without a process.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace diarix_export {

// One run: `arguments` without the program's name, the export on `out` (unless --output names a
// file), messages on `err`, year files looked up in `diary_folder`. Returns the exit status: 0
// when every file was read whole, 1 when a file was missing, damaged or the output failed, 2 for
// a wrong command line or a refused output.
int RunExport(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
              const std::filesystem::path& diary_folder);

}  // namespace diarix_export
