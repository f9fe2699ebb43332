// SPDX-License-Identifier: MIT
// The record files on the file layer: no user-space buffering, so every Write reaches the kernel
// before it returns and Sync is one fsync. Failures come back as the DOS run-time numbers.

#include <fcntl.h>

#include <cerrno>

#include "basics/file_layer.h"
#include "storage/file_system.h"

namespace storage {

IoResult RecordFile::ReadRecords(std::span<std::uint8_t> records, std::size_t record_size,
                                 std::size_t& done) {
  done = 0;
  if (record_size == 0) return basics::IoResult::kReadFailed;
  while (done + record_size <= records.size() &&
         Read(records.subspan(done, record_size)) == basics::IoResult::kOk)
    done += record_size;
  return basics::IoResult::kOk;
}

namespace {

class LayerRecordFile final : public RecordFile {
 public:
  LayerRecordFile(basics::Descriptor file, std::size_t record_size)
      : file_(std::move(file)), record_size_(record_size) {}

  IoResult Seek(std::uint32_t record) override {
    if (!file_.IsOpen()) return basics::IoResult::kFileNotOpen;
    position_ = static_cast<std::uint64_t>(record) * record_size_;
    return basics::IoResult::kOk;
  }

  IoResult Read(std::span<std::uint8_t> record) override {
    if (!file_.IsOpen()) return basics::IoResult::kFileNotOpen;
    if (record.size() != record_size_) return basics::IoResult::kReadFailed;
    std::size_t done = 0;
    const IoResult read = file_.ReadFullAt(position_, record, done);
    position_ += done;
    if (read != IoResult::kOk) return read;
    // The file ends inside or before the record.
    if (done < record.size()) return basics::IoResult::kReadFailed;
    return basics::IoResult::kOk;
  }

  // One read of the file layer for all of them, rather than one a record.
  IoResult ReadRecords(std::span<std::uint8_t> records, std::size_t record_size,
                       std::size_t& done) override {
    done = 0;
    if (!file_.IsOpen()) return basics::IoResult::kFileNotOpen;
    if (record_size != record_size_) return basics::IoResult::kReadFailed;
    std::size_t read_bytes = 0;
    const IoResult read = file_.ReadFullAt(position_, records, read_bytes);
    done = read_bytes - read_bytes % record_size_;
    position_ += done;
    return read;
  }

  IoResult Write(std::span<const std::uint8_t> record) override {
    if (!file_.IsOpen()) return basics::IoResult::kFileNotOpen;
    if (record.size() != record_size_) return basics::IoResult::kWriteFailed;
    if (const IoResult written = file_.WriteAllAt(position_, record); written != IoResult::kOk)
      return written;
    position_ += record.size();
    return basics::IoResult::kOk;
  }

  IoResult Sync() override {
    if (!file_.IsOpen()) return basics::IoResult::kFileNotOpen;
    return file_.Sync();
  }

  IoResult Allocate(std::uint32_t first, std::uint32_t count) override {
    if (!file_.IsOpen()) return basics::IoResult::kFileNotOpen;
    return file_.Allocate(static_cast<std::uint64_t>(first) * record_size_,
                          static_cast<std::uint64_t>(count) * record_size_);
  }

  IoResult Close() override {
    if (!file_.IsOpen()) return basics::IoResult::kFileNotOpen;
    return file_.Close();
  }

  IoResult Identity(FileIdentity& identity) override {
    basics::FileStatus status;
    if (const IoResult result = file_.Status(status); result != IoResult::kOk) return result;
    identity = {status.device, status.inode};
    return IoResult::kOk;
  }

 private:
  basics::Descriptor file_;
  std::size_t record_size_;
  std::uint64_t position_ = 0;  // where the next Read or Write begins
};

class LayerFileSystem final : public FileSystem {
 public:
  explicit LayerFileSystem(basics::FileLayer& files) : files_(files) {}

  IoResult OpenExisting(const std::filesystem::path& path, std::size_t record_size,
                        std::unique_ptr<RecordFile>& file) override {
    return Open(path, O_RDWR, record_size, file);
  }

  IoResult Create(const std::filesystem::path& path, std::size_t record_size,
                  std::unique_ptr<RecordFile>& file) override {
    return Open(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, record_size, file);
  }

  IoResult Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return files_.Rename(from, to);
  }

  bool Exists(const std::filesystem::path& path) override {
    basics::FileStatus status;
    if (files_.StatusOf(path, true, status) == IoResult::kOk) return true;
    // Only "no such file" says there is none: a name that cannot be looked at (EIO, EACCES, a
    // symlink loop) may stand for a file with entries.
    return errno != ENOENT && errno != ENOTDIR;
  }

  IoResult CreateNew(const std::filesystem::path& path, std::size_t record_size,
                     std::unique_ptr<RecordFile>& file) override {
    return Open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, record_size, file);
  }

  IoResult Link(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return files_.Link(from, to);
  }

  IoResult Remove(const std::filesystem::path& path) override { return files_.Unlink(path); }

  IoResult SyncFolder(const std::filesystem::path& folder) override {
    return files_.SyncFolder(folder.empty() ? std::filesystem::path(".") : folder);
  }

  IoResult OpenReadOnly(const std::filesystem::path& path, std::size_t record_size,
                        std::unique_ptr<RecordFile>& file) override {
    return Open(path, O_RDONLY, record_size, file);
  }

  IoResult IdentityOf(const std::filesystem::path& path, FileIdentity& identity) override {
    basics::FileStatus status;
    if (const IoResult result = files_.StatusOf(path, true, status); result != IoResult::kOk)
      return result;
    identity = {status.device, status.inode};
    return IoResult::kOk;
  }

 private:
  IoResult Open(const std::filesystem::path& path, int flags, std::size_t record_size,
                std::unique_ptr<RecordFile>& file) {
    file.reset();
    if (record_size == 0) return basics::IoResult::kAccessDenied;
    basics::Descriptor opened;
    // Non-blocking, so that a named pipe or a device at the name cannot hold the open; the
    // check below refuses them before a byte is read or written.
    if (const IoResult result = files_.Open(path, flags | O_NONBLOCK | O_NOCTTY, 0600, opened);
        result != IoResult::kOk) {
      // ENOENT alone means "not made yet": the file, or a folder on its way, does not exist. A
      // dangling link is there, though: it is a failure, never a file to be made.
      if (errno == ENOENT && (flags & O_ACCMODE) == O_RDONLY) {
        basics::FileStatus entry;
        if (files_.StatusOf(path, false, entry) != IoResult::kOk && errno == ENOENT)
          return basics::IoResult::kFileNotFound;
        return basics::IoResult::kPathNotFound;
      }
      return result;
    }
    basics::FileStatus status;
    if (const IoResult result = opened.Status(status); result != IoResult::kOk) return result;
    if (!status.IsRegular()) return basics::IoResult::kAccessDenied;
    file = std::make_unique<LayerRecordFile>(std::move(opened), record_size);
    return basics::IoResult::kOk;
  }

  basics::FileLayer& files_;
};

}  // namespace

std::unique_ptr<FileSystem> MakePosixFileSystem(basics::FileLayer& files) {
  return std::make_unique<LayerFileSystem>(files);
}

std::unique_ptr<FileSystem> MakePosixFileSystem() {
  return MakePosixFileSystem(basics::PosixFiles());
}

}  // namespace storage
