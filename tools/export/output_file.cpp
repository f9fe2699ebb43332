// SPDX-License-Identifier: MIT
#include "tools/export/output_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "basics/translation.h"
#include "storage/new_year_file.h"
#include "storage/year_reader.h"

namespace diarix_export {
namespace fs = std::filesystem;

namespace {

// Decides whether a path may receive an export, and carries the export's bytes there through a
// temporary file. RefuseOutputTarget looks at names and file metadata alone, so it can run before
// anything is created. After Open, what goes to the stream collects in Buffer, whose Drain passes
// each filled block to the temporary file's descriptor; Commit drains the rest and only then
// renames. A failed write is remembered in Buffer and reported by Commit, with errno carrying the
// reason to ErrnoText.
constexpr std::size_t kBufferBytes = 64 * 1024;

// The folder a name lives in, with symlinks and ".." resolved as far as the folders exist.
fs::path ResolvedFolder(const fs::path& name) {
  std::error_code error;
  fs::path folder = fs::absolute(name, error).parent_path();
  const fs::path resolved = fs::weakly_canonical(folder, error);
  // When resolving fails, the absolute but unresolved folder is still there to compare.
  return error ? folder : resolved;
}

// Compares whole path elements, not characters: /home/diary2 is not inside /home/diary, while
// /home/diary/old is.
bool IsInside(const fs::path& folder, const fs::path& top) {
  auto f = folder.begin();
  for (auto t = top.begin(); t != top.end(); ++t, ++f) {
    if (t->empty()) continue;  // the empty element a trailing slash leaves
    if (f == folder.end() || *f != *t) return false;
  }
  return true;
}

// Takes `what` untranslated, as callers mark it with TrNoop, and reads errno, so a caller with a
// stored error puts it back into errno first.
std::string ErrnoText(const char* what) {
  // TRANSLATORS: what could not be done to a file ("cannot be written") and the system's reason.
  return basics::Fill(basics::Tr("{1}: {2}"), {basics::Tr(what), std::strerror(errno)});
}

}  // namespace

std::string RefuseOutputTarget(const fs::path& target, const fs::path& diary_folder,
                               const std::vector<fs::path>& inputs) {
  if (target.filename().empty()) return basics::Tr("names a folder, not a file");
  std::error_code error;
  const fs::path folder = ResolvedFolder(target);
  const fs::path diary = fs::weakly_canonical(diary_folder, error);
  // The path comparison also catches subfolders of the diary; equivalent catches the diary folder
  // itself when another path leads to it.
  if (IsInside(folder, error ? diary_folder : diary) || fs::equivalent(folder, diary_folder, error))
    return basics::Tr("lies in the diary folder");
  if (storage::IsYearFileName(target.filename().string()))
    return basics::Tr("is named like a year file");
  // symlink_status does not follow a link, so a link is refused as such, whatever it points to.
  const fs::file_status status = fs::symlink_status(target, error);
  if (error || status.type() == fs::file_type::not_found) return {};
  if (status.type() == fs::file_type::symlink) return basics::Tr("is a symbolic link");
  if (status.type() != fs::file_type::regular) return basics::Tr("is not a regular file");
  const std::uintmax_t size = fs::file_size(target, error);
  if (!error && storage::HasYearFileSize(size)) return basics::Tr("has the size of a year file");
  for (const fs::path& input : inputs) {
    if (fs::equivalent(target, input, error)) return basics::Tr("is one of the files read");
  }
  return {};
}

OutputFile::Buffer::Buffer() : space_(kBufferBytes) {
  setp(space_.data(), space_.data() + space_.size());
}

// After the first failure nothing more is written, and `error` keeps that first errno. The space
// is emptied all the same.
bool OutputFile::Buffer::Drain() {
  if (!failed && !tool_files::WriteAll(fd, pbase(), static_cast<std::size_t>(pptr() - pbase()))) {
    error = errno;
    failed = true;
  }
  setp(space_.data(), space_.data() + space_.size());
  return !failed;
}

// Called when the space is full: draining makes room for `c`. With eof there is no character to
// store, and not_eof turns it into a value that means success.
OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int OutputFile::Buffer::sync() {
  return Drain() ? 0 : -1;
}

OutputFile::OutputFile() : stream_(&buffer_) {}

std::string OutputFile::Open(const fs::path& target) {
  target_ = target;
  tool_files::FileError failure;
  auto file = tool_files::TempFile::Create(target.string() + ".", failure);
  if (!file) {
    errno = failure.error;
    return ErrnoText(basics::TrNoop("cannot be created"));
  }
  file_.emplace(std::move(*file));
  buffer_.fd = file_->fd();
  return {};
}

std::string OutputFile::Commit() {
  // The last, partly filled block reaches the file only here, so the failure test has to come
  // after it.
  stream_.flush();
  if (buffer_.failed || !stream_) {
    errno = buffer_.error;
    return ErrnoText(basics::TrNoop("cannot be written"));
  }
  buffer_.fd = -1;
  using Step = tool_files::FileError::Step;
  const tool_files::FileError failure = file_->CommitAs(target_);
  errno = failure.error;
  if (failure.step == Step::kSync) return ErrnoText(basics::TrNoop("cannot be written"));
  if (failure.step == Step::kRename) return ErrnoText(basics::TrNoop("cannot be renamed"));
  // A folder that cannot be synced is no failure: the export is whole under its name.
  return {};
}

}  // namespace diarix_export
