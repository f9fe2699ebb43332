// SPDX-License-Identifier: MIT
#include "console/printer/program_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <vector>

#include "basics/translation.h"

namespace console {
namespace {

namespace fs = std::filesystem;

// Follows symlinks, so a link to an executable counts. The regular-file test is needed because a
// folder usually has its execute bit set and would pass access() alone.
bool RunnableFile(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

FoundProgram FindProgram(std::string_view name, const char* search_path, const fs::path& beside) {
  // Returned without a look at the disk, so a filled path does not prove that the program exists
  // or can be run.
  if (name.find('/') != std::string_view::npos) return {fs::path(name), {}};
  std::vector<fs::path> folders;
  const std::string_view path_value = search_path != nullptr ? search_path : "";
  std::size_t start = 0;
  // The bound includes the size so that a trailing colon still gives its empty entry: for "/bin:"
  // the second round starts at 5, adds "." and moves start to 6. An empty PATH is kept out, or it
  // would add "." too.
  while (start <= path_value.size() && !path_value.empty()) {
    const std::size_t end = std::min(path_value.find(':', start), path_value.size());
    // An empty entry stands for the current folder, as the shell has it.
    const std::string_view folder = path_value.substr(start, end - start);
    folders.emplace_back(folder.empty() ? "." : std::string(folder));
    start = end + 1;
  }
  for (const fs::path& folder : folders) {
    if (RunnableFile(folder / name)) return {folder / name, {}};
  }
  if (!beside.empty() && RunnableFile(beside / name)) return {beside / name, {}};
  const std::string path_text = path_value.empty() ? basics::Tr("empty") : std::string(path_value);
  if (beside.empty()) {
    return {{}, basics::Fill(basics::Tr("no program {1} in PATH ({2})"), {name, path_text})};
  }
  return {{},
          basics::Fill(basics::Tr("no program {1} in PATH ({2}) nor beside the diary in {3}"),
                       {name, path_text, beside.string()})};
}

fs::path RunningProgramFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
}

}  // namespace console
