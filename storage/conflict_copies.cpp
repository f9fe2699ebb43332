// SPDX-License-Identifier: MIT
#include "storage/conflict_copies.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
// GCC 12 with the sanitizers takes std::function's move inside <regex> for a read of
// uninitialised bytes (a known false positive of -Wmaybe-uninitialized).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <system_error>

#include "basics/private_folders.h"
#include "storage/journal.h"
#include "storage/journal_format.h"
#include "storage/line_merge.h"
#include "storage/year_file.h"

namespace storage {
namespace {

using basics::IoResult;
using Bytes = std::vector<std::uint8_t>;
using Outcome = ConflictCopyOutcome;

// Times a copy is merged anew when its year file is replaced while it is merged.
constexpr int kMergeAttempts = 3;

// The names of the sync tools' conflict copies; group 1 is the year file's name. The user and
// device parts take no brackets or slashes, so no other name of the folder can pass.
const std::vector<std::regex>& CopyNames() {
  static const std::vector<std::regex> names = {
      std::regex(R"(^(\d{4})\.sync-conflict-\d{8}-\d{6}(-[A-Z0-9]{7})?$)"),
      std::regex(R"(^(\d{4}) \(conflicted copy ([^()/]+ )?\d{4}-\d{2}-\d{2} \d{6}\)$)"),
      std::regex(R"(^(\d{4})_conflict-([^()/]+-)?\d{8}-\d{6}$)"),
      std::regex("^(\\d{4}) \\([^()/]+(?:'|\xE2\x80\x99)s conflicted copy "
                 "\\d{4}-\\d{2}-\\d{2}( \\(\\d+\\))?\\)$"),
  };
  return names;
}

// The whole file, when it is a plain file. A FIFO or device is opened without blocking and
// refused; `status` says what it is.
IoResult ReadWhole(basics::FileLayer& files, const std::filesystem::path& path, bool follow,
                   Bytes& bytes, basics::FileStatus& status) {
  basics::Descriptor file;
  const int flags = O_RDONLY | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW);
  if (const IoResult opened = files.Open(path, flags, 0, file); opened != IoResult::kOk)
    return errno == ENOENT ? IoResult::kFileNotFound : opened;
  if (const IoResult stat = file.Status(status); stat != IoResult::kOk) return stat;
  if (!status.IsRegular()) return IoResult::kAccessDenied;
  bytes.resize(status.size);
  std::size_t done = 0;
  if (const IoResult read = file.ReadFullAt(0, bytes, done); read != IoResult::kOk) return read;
  if (done != bytes.size()) return IoResult::kReadFailed;
  return file.Close();
}

std::string Hex(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// Keeps `bytes` in `folder` under `name`, a full stop and their CRC-32, durable before it
// returns; a name another copy's other bytes hold already gets ".1", ".2" ... after it.
IoResult KeepBackup(basics::FileLayer& files, const std::filesystem::path& folder,
                    const std::string& name, const Bytes& bytes, std::filesystem::path& kept) {
  if (const IoResult made = basics::MakePrivateFolders(folder, files); made != IoResult::kOk)
    return made;
  const std::string stem = name + "." + Hex(Crc32(bytes));
  basics::NewFile file;
  if (const IoResult created = basics::NewFile::CreateUnique(files, folder / ".backup.", file);
      created != IoResult::kOk)
    return created;
  if (const IoResult written = file.file().WriteAll(bytes); written != IoResult::kOk)
    return written;
  if (const IoResult synced = file.file().Sync(); synced != IoResult::kOk) return synced;
  for (int n = 0;; ++n) {
    kept = folder / (n == 0 ? stem : stem + "." + std::to_string(n));
    const IoResult linked = files.Link(file.path(), kept);
    if (linked == IoResult::kOk) break;
    if (linked != IoResult::kFileExists) return linked;
    // Kept already by an earlier run that stopped before the copy left: nothing to add.
    Bytes there;
    basics::FileStatus status;
    if (ReadWhole(files, kept, false, there, status) == IoResult::kOk && there == bytes) break;
  }
  file.Unlink();
  return files.SyncFolder(folder);
}

// One try of a copy: reads it and its year file, merges, backs up, rescues, writes the year file
// anew. `replaced` is set when the year file was renamed over meanwhile: nothing was written.
IoResult MergeOnce(basics::FileLayer& files, const std::filesystem::path& diary_folder,
                   const std::filesystem::path& backup_folder, JournalFiles& rescue, int year,
                   Outcome& outcome, bool& replaced) {
  replaced = false;
  const std::filesystem::path copy_path = diary_folder / outcome.name;
  const std::filesystem::path year_path = diary_folder / outcome.year_file;
  const auto expected_size = static_cast<std::uint64_t>(GeneratedRecordCount(year)) *
                             static_cast<std::uint64_t>(kRecordSize);

  Bytes copy;
  basics::FileStatus copy_status;
  IoResult result = ReadWhole(files, copy_path, false, copy, copy_status);
  if (result == IoResult::kAccessDenied && !copy_status.IsRegular()) {
    outcome.problem = Outcome::Problem::kNotAYearFile;
    return IoResult::kOk;
  }
  if (result != IoResult::kOk) return result;
  if (copy.size() != expected_size) {
    outcome.problem = Outcome::Problem::kNotAYearFile;
    return IoResult::kOk;
  }
  // A year file that is a link stays one: the merge would put a plain file in its place.
  Bytes merged;
  basics::FileStatus year_status;
  result = ReadWhole(files, year_path, false, merged, year_status);
  if (result == IoResult::kFileNotFound ||
      (result == IoResult::kAccessDenied && !year_status.IsRegular()) ||
      (result == IoResult::kOk && merged.size() != copy.size())) {
    outcome.problem = Outcome::Problem::kNoYearFile;
    return IoResult::kOk;
  }
  if (result != IoResult::kOk) return result;

  const Bytes before = merged;
  const MergeReport report = MergeYearFilesSymmetric(merged, copy);
  outcome.taken_in = static_cast<int>(report.changed.size());
  outcome.moved = report.moved;
  outcome.rescued = static_cast<int>(report.unplaced.size());

  if (result = KeepBackup(files, backup_folder, outcome.name, copy, outcome.backup);
      result != IoResult::kOk)
    return result;
  if (result = RescueUnplacedLines(rescue, year_path.string(), year, report.unplaced);
      result != IoResult::kOk)
    return result;
  if (merged != before) {
    basics::NewFile file;
    if (result = basics::NewFile::CreateUnique(
            files, diary_folder / ("." + outcome.year_file + ".merge."), file);
        result != IoResult::kOk)
      return result;
    if (result = file.file().WriteAll(merged); result != IoResult::kOk) return result;
    // Renamed over since it was read: its new version is merged instead.
    basics::FileStatus now;
    if (files.StatusOf(year_path, false, now) != IoResult::kOk ||
        now.device != year_status.device || now.inode != year_status.inode) {
      replaced = true;
      return IoResult::kOk;
    }
    if (result = file.CommitAs(year_path); result != IoResult::kOk) return result;
  }
  // The merged year file and the backup are durable: the copy may go.
  if (result = files.Unlink(copy_path); result != IoResult::kOk) return result;
  return files.SyncFolder(diary_folder);
}

}  // namespace

std::optional<std::string> YearFileOfConflictCopy(std::string_view name) {
  const std::string text(name);
  for (const std::regex& pattern : CopyNames()) {
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) continue;
    const std::string year = match[1].str();
    if (GeneratedRecordCount(std::stoi(year)) == 0) return std::nullopt;
    return year;
  }
  return std::nullopt;
}

std::vector<ConflictCopyOutcome> MergeConflictCopies(const std::filesystem::path& diary_folder,
                                                     const std::filesystem::path& backup_folder,
                                                     JournalFiles& rescue,
                                                     basics::FileLayer& files) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(diary_folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (YearFileOfConflictCopy(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return MergeConflictCopies(names, diary_folder, backup_folder, rescue, files);
}

std::vector<ConflictCopyOutcome> MergeConflictCopies(const std::vector<std::string>& names,
                                                     const std::filesystem::path& diary_folder,
                                                     const std::filesystem::path& backup_folder,
                                                     JournalFiles& rescue,
                                                     basics::FileLayer& files) {
  std::vector<ConflictCopyOutcome> outcomes;
  for (const std::string& name : names) {
    const std::optional<std::string> year_file = YearFileOfConflictCopy(name);
    if (!year_file) continue;
    Outcome outcome;
    outcome.name = name;
    outcome.year_file = *year_file;
    const int year = std::stoi(outcome.year_file);
    for (int attempt = 0; attempt < kMergeAttempts; ++attempt) {
      Outcome tried = outcome;
      bool replaced = false;
      const IoResult result =
          MergeOnce(files, diary_folder, backup_folder, rescue, year, tried, replaced);
      if (replaced && attempt + 1 < kMergeAttempts) continue;
      tried.failure = replaced ? IoResult::kWriteFailed : result;
      if (tried.failure != IoResult::kOk) tried.problem = Outcome::Problem::kFailed;
      outcome = tried;
      break;
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

}  // namespace storage
