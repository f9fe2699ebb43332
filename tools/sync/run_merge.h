// SPDX-License-Identifier: MIT
#pragma once
// diarix-merge as a function of its command line, so tests run it whole without a process.
// git runs it as a merge driver with the base, ours and theirs of one year file (%O %A %B) and
// the file's name in the repository (%P); the merged file goes into ours.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace diarix_sync {

// The exit statuses of diarix-merge.
enum class MergeExit : int {
  kClean = 0,    // every line found a place; the result is in OURS
  kRescued = 1,  // the result is in OURS; lines with no place left went to rescue.txt
  kUsage = 2,    // a wrong command line
  kRefused = 3,  // not year files of one size, unreadable, or nothing could be written: OURS is
                 // as it was
};

// One run: `arguments` without the program's name; the rescue file is kept in `state_folder`
// (the diary's own, where its rescue.txt lies). Returns the exit status (MergeExit).
int RunMerge(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             const std::filesystem::path& state_folder);

}  // namespace diarix_sync
