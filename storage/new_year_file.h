// SPDX-License-Identifier: MIT
#pragma once
// Making a year's empty YearFile so that no moment of it can cost an existing file: the records
// are written under a temporary name in the same folder (created anew, 0600, never through a
// symlink), made durable, renamed into place and the folder synced. Whatever happens part way,
// the year's name holds either the old file whole or the new file whole; the old file is never
// truncated. Used by zefra and by the diary when it saves into a year that has no file yet.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "basics/io_result.h"
#include "storage/file_system.h"
#include "storage/year_file.h"

namespace storage {

// What a file the tools must never write over looks like: a name of four digits, or the size
// of a YearFile of a common or a leap year.
bool IsYearFileName(std::string_view name);
bool HasYearFileSize(std::uintmax_t bytes);

// What becomes of a file already at the year's name.
enum class ExistingYearFile {
  kKeep,     // it stays untouched and the call fails with IoResult::kFileExists
  kReplace,  // the new file takes its name in one rename (the caller has kept what it needs)
};

// Writes the empty YearFile of `year` (YearFileDays x 14 records, every byte 0) at `path`.
// The temporary file is `path` + ".TMP"; one left by an earlier run that was killed is removed
// first, so the caller must hold the folder lock. On a failure the temporary file is removed
// again and the year's name is as it was; the result is the failed operation's I/O result.
IoResult WriteNewYearFile(FileSystem& files, const std::filesystem::path& path, int year,
                          ExistingYearFile existing);

}  // namespace storage
