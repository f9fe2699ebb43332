// SPDX-License-Identifier: MIT
#pragma once
// The one way the programs reach files: the few system calls they need behind a small
// interface, and on top of it what every writer needs: a descriptor that closes itself, writing
// all of a buffer, syncing a file's folder, and making a new file whole under a temporary name
// before it takes its real one. The POSIX implementation serves the programs and retries every
// call an interrupting signal (EINTR) cut short; a test can put a file system of its own below
// everything that writes, one that plays a power cut, say.
//
// A call that fails returns the DOS number of its errno (IoResultFromErrno, with the fallback
// each call names) and leaves errno as the failure set it, for callers that must tell one
// reason from another or show its text.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "basics/io_result.h"

namespace basics {

class FileLayer;

// What fstat and stat say about a file.
struct FileStatus {
  enum class Type { kRegular, kFolder, kSymlink, kOther };
  Type type = Type::kOther;
  std::uint64_t size = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  unsigned mode = 0;  // the permission bits
  bool IsRegular() const { return type == Type::kRegular; }
  bool IsFolder() const { return type == Type::kFolder; }
};

// An open file of a layer, closed when it goes; moves, never copies. Every call on a descriptor
// that is not open is IoResult::kFileNotOpen.
class Descriptor {
 public:
  Descriptor() = default;
  Descriptor(FileLayer& files, int fd) : files_(&files), fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept;
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The number the layer knows the file by (a POSIX descriptor for the POSIX layer); -1 when
  // not open.
  int fd() const { return fd_; }

  // One read at the file's position; `done` is 0 at the end of the file.
  IoResult ReadSome(std::span<std::uint8_t> bytes, std::size_t& done);
  // Reads at `offset` until `bytes` is full or the file ends; `done` says how far it came.
  IoResult ReadFullAt(std::uint64_t offset, std::span<std::uint8_t> bytes, std::size_t& done);
  // One write at the file's position, which may take fewer bytes than given (a pipe, a device
  // opened non-blocking: then IoResult::kWriteFailed with errno EAGAIN when it takes none).
  IoResult WriteSome(std::span<const std::uint8_t> bytes, std::size_t& done);
  // Writes every byte, again after a short write; a write that takes no byte fails with EIO.
  IoResult WriteAll(std::span<const std::uint8_t> bytes);
  IoResult WriteAllAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // fsync: what was written is on the disk when it returns.
  IoResult Sync();
  // posix_fallocate: the bytes offset .. offset + length - 1 have their disk space.
  IoResult Allocate(std::uint64_t offset, std::uint64_t length);
  IoResult Truncate(std::uint64_t size);
  IoResult Status(FileStatus& status);
  // The close's own result (a write error can first show here); the descriptor is gone either
  // way, and an interrupted close is no failure.
  IoResult Close();

 private:
  void Reset();
  FileLayer* files_ = nullptr;
  int fd_ = -1;
};

// The system calls. Flags and modes are open(2)'s; O_CLOEXEC is always added.
class FileLayer {
 public:
  virtual ~FileLayer() = default;

  // open(2); the fallback is kAccessDenied.
  virtual IoResult Open(const std::filesystem::path& path, int flags, unsigned mode,
                        Descriptor& file) = 0;
  // read(2) and pread(2): `done` bytes were read, 0 at the end; kReadFailed.
  virtual IoResult Read(int fd, std::span<std::uint8_t> bytes, std::size_t& done) = 0;
  virtual IoResult ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> bytes,
                          std::size_t& done) = 0;
  // write(2) and pwrite(2): `done` bytes were taken; kWriteFailed.
  virtual IoResult Write(int fd, std::span<const std::uint8_t> bytes, std::size_t& done) = 0;
  virtual IoResult WriteAt(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                           std::size_t& done) = 0;
  // fsync(2), posix_fallocate(3), ftruncate(2); kWriteFailed.
  virtual IoResult Sync(int fd) = 0;
  virtual IoResult Allocate(int fd, std::uint64_t offset, std::uint64_t length) = 0;
  virtual IoResult Truncate(int fd, std::uint64_t size) = 0;
  // fstat(2); kReadFailed.
  virtual IoResult Status(int fd, FileStatus& status) = 0;
  // close(2); kWriteFailed, and EINTR is no failure. Descriptor calls it.
  virtual IoResult Close(int fd) = 0;

  // stat(2), or lstat(2) when `follow_symlink` is false; kPathNotFound.
  virtual IoResult StatusOf(const std::filesystem::path& path, bool follow_symlink,
                            FileStatus& status) = 0;
  // rename(2), replacing `to`; linkat(2) without following a symlink at `from`, never replacing
  // `to`; unlink(2). kAccessDenied.
  virtual IoResult Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual IoResult Link(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual IoResult Unlink(const std::filesystem::path& path) = 0;
  // mkdir(2); kPathNotFound.
  virtual IoResult MakeFolder(const std::filesystem::path& path, unsigned mode) = 0;
  // Makes the names in `folder` durable: the folder opened and fsynced. A file system that
  // cannot sync a folder (EINVAL) counts as done: its names are as durable as they get.
  // kAccessDenied when the folder cannot be opened, kWriteFailed when the fsync fails.
  virtual IoResult SyncFolder(const std::filesystem::path& folder) = 0;
};

// The real file system, shared by everything that does not name another.
FileLayer& PosixFiles();

// Writes every byte to `fd` of `files`, as Descriptor::WriteAll does.
IoResult WriteAll(FileLayer& files, int fd, std::span<const std::uint8_t> bytes);

// The folder `path` lies in ("." for a bare name).
std::filesystem::path FolderOf(const std::filesystem::path& path);

// A new file made whole under a temporary name before it takes its real one: created
// exclusively (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600, so never through a symlink somebody
// planted), written, synced, renamed over the target and the target's folder synced, so the new
// name survives a power cut. Until then the target stays as it was; a file that is dropped
// uncommitted takes its temporary name with it.
class NewFile {
 public:
  // The step a commit or a creation failed in.
  enum class Step { kNone, kCreate, kSync, kRename, kSyncFolder };

  NewFile() = default;
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&& other) noexcept;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  // Creates the file at `temporary`; a file an earlier run that was cut short left at that name
  // is removed first.
  static IoResult CreateAt(FileLayer& files, const std::filesystem::path& temporary, NewFile& file);
  // Creates the file at `prefix` and six random letters and digits ("out.csv." gives
  // "out.csv.a8Zq0x"), trying other letters while a name is taken.
  static IoResult CreateUnique(FileLayer& files, const std::filesystem::path& prefix,
                               NewFile& file);

  Descriptor& file() { return file_; }
  const Descriptor& file() const { return file_; }
  const std::filesystem::path& path() const { return path_; }

  // Syncs the file, closes it, renames it to `target` (in the same folder) and syncs the folder.
  // Stops at the first step that fails and names it in `failed`; errno is that step's. After a
  // failed kSyncFolder the file already has its new name.
  IoResult CommitAs(const std::filesystem::path& target, Step* failed = nullptr);
  // Takes the name away at once: the file lives on as long as it is open, and nothing is left
  // behind whatever ends the process.
  void Unlink();

 private:
  void Drop();
  FileLayer* files_ = nullptr;
  Descriptor file_;
  std::filesystem::path path_;
  bool named_ = false;
};

// Replaces `target` whole with `bytes` through a NewFile: at `temporary`, or at a unique name
// beside the target when `temporary` is empty. On any failure the target is as it was.
IoResult ReplaceFile(FileLayer& files, const std::filesystem::path& target,
                     std::span<const std::uint8_t> bytes,
                     const std::filesystem::path& temporary = {});

}  // namespace basics
