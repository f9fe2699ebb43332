// SPDX-License-Identifier: MIT
#pragma once
// Where lpt2pdf writes: a new file made whole under a temporary name in the target's folder and
// renamed into place, so that an interrupted run leaves the old file as it was, a symlink
// planted at the target is replaced rather than written through, and nothing ever lands on a
// diary year file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tools/common/temp_file.h"

namespace lpt2pdf {

using tool_files::TempFile;
using tool_files::WriteAll;

// A YearFile by its name (four digits, as 1990) or by one of the two sizes a year's file has
// (365 or 366 days and two spare days, 14 records of 70 bytes).
bool LooksLikeYearFile(const std::filesystem::path& path, std::optional<std::uintmax_t> size);

// Why `output` must not be written, or empty when it may: a year file, something that is not a
// regular file (a symlink, a folder, a device), or the input itself (`input_device`,
// `input_inode` of the file read, 0 for none).
std::string RefusedOutput(const std::filesystem::path& output, std::uint64_t input_device = 0,
                          std::uint64_t input_inode = 0);

// A TempFile in `folder` named "." + `stem` + "." and six random letters and digits. Empty on
// failure, with `error` set.
std::optional<TempFile> CreateTempFile(const std::filesystem::path& folder, std::string_view stem,
                                       std::string& error);

}  // namespace lpt2pdf
