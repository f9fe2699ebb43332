// SPDX-License-Identifier: MIT
#pragma once
// The diary folder as a git repository: set up once against a remote (InitDiary), then brought
// level with it (SyncDiary): what changed here is committed, the remote's commits fetched and
// merged, year files line by line through diarix-merge, and the result pushed. Never a forced
// push: a push the remote refuses because it moved meanwhile is fetched and merged again.

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>

namespace diarix_sync {

// The exit statuses of diarix-sync.
enum class SyncExit : int {
  kSynced = 0,             // the folder and the remote hold the same commits
  kLinesRescued = 1,       // synced; lines that found no place went to rescue.txt
  kUsage = 2,              // a wrong command line
  kRemoteUnreachable = 3,  // the remote did not answer in time; nothing here was changed
                           // (after a merge: nothing was pushed, the next sync pushes it)
  kNotMerged = 4,          // a file could not be merged (not a year file, or a damaged one):
                           // the merge is undone, this machine's commits are kept, nothing pushed
  kFailed = 5,             // no repository set up, git missing or failing, another sync still
                           // running, the remote kept moving
};

struct SyncSetup {
  std::filesystem::path folder;  // the diary folder
  std::chrono::milliseconds network_time{10'000};
  std::filesystem::path merge_program;  // diarix-merge, absolute
  std::string host;                     // the machine's name in commit subjects
};

SyncExit InitDiary(const SyncSetup& setup, const std::string& url, std::ostream& out,
                   std::ostream& err);
SyncExit SyncDiary(const SyncSetup& setup, std::ostream& out, std::ostream& err);

}  // namespace diarix_sync
