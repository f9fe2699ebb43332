// SPDX-License-Identifier: MIT
#include "tools/lpt2pdf/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "basics/translation.h"
#include "storage/new_year_file.h"

namespace lpt2pdf {

namespace fs = std::filesystem;

// Decides whether a name may be written and makes the temporary file that the output grows in.
// RefusedOutput looks at what stands at the name now, so its answer holds only for that moment and
// WritePdfFile asks again before the rename. LooksLikeYearFile accepts either sign, name or size;
// without a size the name alone decides.
bool LooksLikeYearFile(const fs::path& path, std::optional<std::uintmax_t> size) {
  return storage::IsYearFileName(path.filename().string()) ||
         (size && storage::HasYearFileSize(*size));
}

std::string RefusedOutput(const fs::path& output, std::uint64_t input_device,
                          std::uint64_t input_inode) {
  struct stat st {};
  // Looks at the link itself; stat would follow it, and the symlink test below could never be
  // true.
  if (::lstat(output.c_str(), &st) != 0) {
    if (errno != ENOENT) return output.string() + ": " + std::strerror(errno);
    // A free name is still refused when it is a year's, such as 1990, so that no PDF can later
    // pass for a diary file.
    if (LooksLikeYearFile(output, std::nullopt))
      return basics::Fill(basics::Tr("{1}: the name of a diary year file; not written"),
                          {output.string()});
    return {};
  }
  if (S_ISLNK(st.st_mode))
    return basics::Fill(basics::Tr("{1}: a symbolic link; not replaced"), {output.string()});
  if (!S_ISREG(st.st_mode))
    return basics::Fill(basics::Tr("{1}: not a regular file; not replaced"), {output.string()});
  if (LooksLikeYearFile(output, static_cast<std::uintmax_t>(st.st_size)))
    return basics::Fill(basics::Tr("{1}: looks like a diary year file; not replaced"),
                        {output.string()});
  // Device and inode together identify a file, so the input is recognised under another path or
  // hard link too.
  if (input_inode != 0 && st.st_dev == input_device && st.st_ino == input_inode)
    return basics::Fill(basics::Tr("{1}: the input itself; not replaced"), {output.string()});
  return {};
}

std::optional<TempFile> CreateTempFile(const fs::path& folder, std::string_view stem,
                                       std::string& error) {
  tool_files::FileError failure;
  auto file = TempFile::Create(folder / ("." + std::string(stem) + "."), failure);
  if (!file) error = failure.Text();
  return file;
}

}  // namespace lpt2pdf
