// SPDX-License-Identifier: MIT
// The journal's files on the file layer: every call opens, works and closes, so nothing stays
// open between two lines, and every change is on the disk before the call returns.

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "basics/file_layer.h"
#include "basics/private_folders.h"
#include "storage/journal_files.h"

namespace storage {
namespace {

class LayerJournalFiles final : public JournalFiles {
 public:
  LayerJournalFiles(std::filesystem::path folder, basics::FileLayer& files)
      : folder_(std::move(folder)), files_(files) {}

  std::filesystem::path PathOf(std::string_view name) const override { return folder_ / name; }

  IoResult Read(std::string_view name, std::vector<std::uint8_t>& bytes) override {
    bytes.clear();
    basics::Descriptor file;
    // Non-blocking: a named pipe in the journal's place must not hold the diary at its start.
    if (files_.Open(PathOf(name), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0, file) !=
        IoResult::kOk) {
      if (errno == ENOENT) return basics::IoResult::kFileNotFound;
      return basics::IoResultFromErrno(errno, basics::IoResult::kAccessDenied);
    }
    basics::FileStatus status;
    if (const IoResult result = file.Status(status); result != IoResult::kOk) return result;
    if (!status.IsRegular()) return basics::IoResult::kAccessDenied;
    std::uint8_t chunk[8192];
    while (bytes.size() <= kMaxJournalBytes) {
      std::size_t n = 0;
      const std::size_t wanted = std::min(sizeof chunk, kMaxJournalBytes + 1 - bytes.size());
      if (const IoResult read = file.ReadSome(std::span(chunk, wanted), n); read != IoResult::kOk)
        return read;
      if (n == 0) break;
      bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return basics::IoResult::kOk;
  }

  IoResult Rename(std::string_view from, std::string_view to) override {
    if (const IoResult renamed = files_.Rename(PathOf(from), PathOf(to)); renamed != IoResult::kOk)
      return renamed;
    return files_.SyncFolder(folder_);
  }

  IoResult Append(std::string_view name, std::span<const std::uint8_t> bytes) override {
    if (const IoResult made = basics::MakePrivateFolders(folder_, files_); made != IoResult::kOk)
      return made;
    const auto path = PathOf(name);
    bool created = true;
    basics::Descriptor file;
    IoResult opened = files_.Open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, file);
    if (opened != IoResult::kOk && errno == EEXIST) {
      created = false;
      // A named pipe without a reader fails at once (ENXIO) instead of waiting for one.
      opened = files_.Open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0, file);
    }
    if (opened != IoResult::kOk) return opened;
    basics::FileStatus status;
    if (file.Status(status) != IoResult::kOk)
      return basics::IoResultFromErrno(errno, basics::IoResult::kWriteFailed);
    if (!status.IsRegular()) return basics::IoResult::kAccessDenied;
    // Written at the end as it is now, so that a failure can cut exactly its own bytes off.
    const std::uint64_t old_size = status.size;
    IoResult result = file.WriteAllAt(old_size, bytes);
    if (result == IoResult::kOk) result = file.Sync();
    if (result != IoResult::kOk) {
      if (file.Truncate(old_size) == IoResult::kOk) file.Sync();
      return result;
    }
    if (const IoResult closed = file.Close(); closed != IoResult::kOk) return closed;
    if (created) return files_.SyncFolder(folder_);
    return basics::IoResult::kOk;
  }

  IoResult Replace(std::string_view name, std::span<const std::uint8_t> bytes) override {
    const auto path = PathOf(name);
    if (bytes.empty()) {
      if (files_.Unlink(path) != IoResult::kOk) {
        if (errno == ENOENT) return basics::IoResult::kOk;
        return basics::IoResultFromErrno(errno, basics::IoResult::kAccessDenied);
      }
      return files_.SyncFolder(folder_);
    }
    if (const IoResult made = basics::MakePrivateFolders(folder_, files_); made != IoResult::kOk)
      return made;
    auto temporary = path;
    temporary += ".new";
    return basics::ReplaceFile(files_, path, bytes, temporary);
  }

 private:
  std::filesystem::path folder_;
  basics::FileLayer& files_;
};

}  // namespace

std::unique_ptr<JournalFiles> MakePosixJournalFiles(std::filesystem::path folder,
                                                    basics::FileLayer& files) {
  return std::make_unique<LayerJournalFiles>(std::move(folder), files);
}

std::unique_ptr<JournalFiles> MakePosixJournalFiles(std::filesystem::path folder) {
  return MakePosixJournalFiles(std::move(folder), basics::PosixFiles());
}

}  // namespace storage
