// SPDX-License-Identifier: MIT
#include "storage/new_year_file.h"

#include <memory>

#include "storage/year_file.h"

namespace storage {

bool IsYearFileName(std::string_view name) {
  return name.size() == 4 && name.find_first_not_of("0123456789") == std::string_view::npos;
}

bool HasYearFileSize(std::uintmax_t bytes) {
  const auto size_of = [](int year) {
    return static_cast<std::uintmax_t>(YearFileDays(year)) * kLinesPerDay * kRecordSize;
  };
  return bytes == size_of(1990) || bytes == size_of(1992);
}

namespace {

// Creates `temporary` and writes every record of the year into it, durable when this returns
// IoResult::kOk. The file is closed either way.
IoResult WriteRecords(FileSystem& files, const std::filesystem::path& temporary, long days) {
  std::unique_ptr<RecordFile> file;
  if (const IoResult result = files.CreateNew(temporary, kRecordSize, file);
      result != IoResult::kOk)
    return result;
  const LineRecord empty = EmptyRecord();
  for (long day = 0; day < days; ++day) {
    for (int line = 0; line < kLinesPerDay; ++line) {
      if (const IoResult result = file->Write(empty); result != IoResult::kOk) return result;
    }
  }
  if (const IoResult result = file->Sync(); result != IoResult::kOk) return result;
  return file->Close();
}

}  // namespace

IoResult WriteNewYearFile(FileSystem& files, const std::filesystem::path& path, int year,
                          ExistingYearFile existing) {
  const long days = YearFileDays(year);
  if (days == 0) return basics::IoResult::kAccessDenied;
  std::filesystem::path temporary = path;
  temporary += ".TMP";
  // Left by a run that was killed: never a file anybody uses, as the lock is held.
  files.Remove(temporary);

  if (const IoResult result = WriteRecords(files, temporary, days); result != IoResult::kOk) {
    files.Remove(temporary);
    return result;
  }
  // A second name for the new file that fails when the year's name is taken; a rename that
  // replaces it otherwise. Either way the year's name never stands for a half-written file.
  const IoResult placed = existing == ExistingYearFile::kKeep ? files.Link(temporary, path)
                                                              : files.Rename(temporary, path);
  if (placed != IoResult::kOk) {
    files.Remove(temporary);
    return placed;
  }
  if (existing == ExistingYearFile::kKeep) files.Remove(temporary);
  // The new name is durable only once the folder is.
  return files.SyncFolder(path.parent_path());
}

}  // namespace storage
