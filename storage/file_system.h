// SPDX-License-Identifier: MIT
#pragma once
// The file layer: files of 70-byte records, opened, positioned by record number, read and
// written one record at a time. Every call returns an I/O result that the caller tests. The
// POSIX implementation serves the programs; FaultyFileSystem wraps any file system and makes a
// chosen call fail, so tests reach every error path without permissions.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "basics/io_result.h"

namespace basics {
class FileLayer;
}

namespace storage {

using basics::IoResult;

// Which file a name or an open file is (device and inode): a sync tool that renames a new
// version over a file gives the name another identity, while the open file keeps its own.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class RecordFile {
 public:
  virtual ~RecordFile() = default;
  // Moves to record number `record` (0-based).
  virtual IoResult Seek(std::uint32_t record) = 0;
  // Reads the next record; a record missing or short at the end of the file is kReadFailed.
  virtual IoResult Read(std::span<std::uint8_t> record) = 0;
  // Reads whole records from the position on until `records` (a whole number of records) is
  // full or the file ends; `done` counts the bytes read, a record the file cuts short left out.
  // For a reader of a whole file: by default one Read after the other, as many as succeed.
  virtual IoResult ReadRecords(std::span<std::uint8_t> records, std::size_t record_size,
                               std::size_t& done);
  virtual IoResult Write(std::span<const std::uint8_t> record) = 0;
  // Makes everything written so far durable (fsync).
  virtual IoResult Sync() = 0;
  virtual IoResult Close() = 0;
  // The open file's identity (fstat).
  virtual IoResult Identity(FileIdentity& identity) = 0;

  // --- reading only, allocation ---
  // Reserves the disk space of records first .. first + count - 1 (posix_fallocate), so that
  // writing them in place afterwards cannot fail for want of space.
  virtual IoResult Allocate(std::uint32_t first, std::uint32_t count) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file for reading and writing with records of `record_size` bytes.
  virtual IoResult OpenExisting(const std::filesystem::path& path, std::size_t record_size,
                                std::unique_ptr<RecordFile>& file) = 0;
  // Creates the file anew (mode 0600), replacing a file of that name; never through a symlink.
  virtual IoResult Create(const std::filesystem::path& path, std::size_t record_size,
                          std::unique_ptr<RecordFile>& file) = 0;
  // Renames, replacing `to` when it exists.
  virtual IoResult Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // False only when the name is certainly free (ENOENT, ENOTDIR): a name whose look-up fails
  // otherwise may hold a file and counts as taken.
  virtual bool Exists(const std::filesystem::path& path) = 0;

  // Calls for making a file whole before it takes its name; what new_year_file.h builds on.
  // Creates a file that must not exist yet (mode 0600): a file, folder or symlink of that name,
  // dangling or not, makes it fail with IoResult::kFileExists, so nothing is ever created through a
  // symlink somebody planted.
  virtual IoResult CreateNew(const std::filesystem::path& path, std::size_t record_size,
                             std::unique_ptr<RecordFile>& file) = 0;
  // Gives the file `from` the second name `to` (a hard link; a symlink at `from` is linked, not
  // followed). Fails with IoResult::kFileExists when `to` is taken: it never replaces anything.
  virtual IoResult Link(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Removes the name `path` (a symlink itself, never what it points to); IoResult::kPathNotFound
  // when there is none.
  virtual IoResult Remove(const std::filesystem::path& path) = 0;
  // Makes the names in `folder` durable (fsync of the folder): after a rename or a link.
  virtual IoResult SyncFolder(const std::filesystem::path& folder) = 0;

  // --- reading only, allocation ---
  // Opens an existing file for reading only, so a read-only file, folder or mount can be read.
  // A file that does not exist, or a folder on its way that does not (ENOENT and only that), is
  // IoResult::kFileNotFound.
  virtual IoResult OpenReadOnly(const std::filesystem::path& path, std::size_t record_size,
                                std::unique_ptr<RecordFile>& file) = 0;
  // The identity of the file `path` names now, through symlinks as an open does (stat).
  virtual IoResult IdentityOf(const std::filesystem::path& path, FileIdentity& identity) = 0;
};

// The real file system.
std::unique_ptr<FileSystem> MakePosixFileSystem();
// The same over another file layer (a test's); `files` must outlive what is made.
std::unique_ptr<FileSystem> MakePosixFileSystem(basics::FileLayer& files);

}  // namespace storage
