// SPDX-License-Identifier: MIT
// What every writer builds on the layer's calls: the descriptor, writing all, the new file made
// whole under a temporary name.
#include "basics/file_layer.h"

#include <fcntl.h>

#include <cerrno>
#include <random>
#include <string>
#include <utility>

namespace basics {
namespace {

// errno as a failure left it, kept over the clean-up that follows the failure.
class KeptErrno {
 public:
  KeptErrno() : saved_(errno) {}
  // Runs after a return value has been worked out, so clean-up calls made in the same scope cannot
  // change the errno the caller sees.
  ~KeptErrno() { errno = saved_; }
  KeptErrno(const KeptErrno&) = delete;
  KeptErrno& operator=(const KeptErrno&) = delete;

 private:
  int saved_;
};

IoResult NotOpen() {
  errno = EBADF;
  return IoResult::kFileNotOpen;
}

// Six letters and digits, as mkstemp puts in place of its XXXXXX.
std::string RandomLetters() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // One engine for each thread, so no lock is needed. Names may still repeat; the exclusive create
  // in CreateUnique settles that.
  thread_local std::mt19937_64 engine{std::random_device{}()};
  // Both bounds are inclusive. The array has 62 characters and a closing NUL, so sizeof is 63 and
  // the last index is 61, the "9".
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string letters(6, ' ');
  for (char& c : letters) c = kLetters[pick(engine)];
  return letters;
}

// O_EXCL makes a taken name fail with EEXIST, which CreateUnique depends on to know when to try
// again.
constexpr int kNewFileFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
constexpr unsigned kNewFileMode = 0600;

}  // namespace

// The source is left at -1 and so no longer open; only one of the two will close the file.
Descriptor::Descriptor(Descriptor&& other) noexcept
    : files_(other.files_), fd_(std::exchange(other.fd_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    // Closes the file held so far before its number is overwritten; the self-assignment test keeps
    // that from closing the very file being moved.
    Reset();
    files_ = other.files_;
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void Descriptor::Reset() {
  if (fd_ < 0) return;
  const KeptErrno kept;  // a close on the way out does not hide why the caller is leaving
  // The result of this close is dropped. A caller that must learn of a late write error calls
  // Close itself.
  files_->Close(std::exchange(fd_, -1));
}

IoResult Descriptor::ReadSome(std::span<std::uint8_t> bytes, std::size_t& done) {
  done = 0;
  if (!IsOpen()) return NotOpen();
  return files_->Read(fd_, bytes, done);
}

IoResult Descriptor::ReadFullAt(std::uint64_t offset, std::span<std::uint8_t> bytes,
                                std::size_t& done) {
  done = 0;
  if (!IsOpen()) return NotOpen();
  // A short read is not the end: only a read of 0 bytes is. Asked for 100 bytes with 60 left in
  // the file, it returns kOk with `done` at 60, so callers must compare `done` with the size.
  // After a failure `done` still counts what was read before it.
  while (done < bytes.size()) {
    std::size_t n = 0;
    if (const IoResult read = files_->ReadAt(fd_, offset + done, bytes.subspan(done), n);
        read != IoResult::kOk)
      return read;
    if (n == 0) break;  // the end of the file
    done += n;
  }
  return IoResult::kOk;
}

IoResult Descriptor::WriteSome(std::span<const std::uint8_t> bytes, std::size_t& done) {
  done = 0;
  if (!IsOpen()) return NotOpen();
  return files_->Write(fd_, bytes, done);
}

IoResult Descriptor::WriteAll(std::span<const std::uint8_t> bytes) {
  if (!IsOpen()) return NotOpen();
  // Qualified because the member of the same name hides the free function.
  return basics::WriteAll(*files_, fd_, bytes);
}

IoResult Descriptor::WriteAllAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (!IsOpen()) return NotOpen();
  while (!bytes.empty()) {
    std::size_t n = 0;
    if (const IoResult written = files_->WriteAt(fd_, offset, bytes, n); written != IoResult::kOk)
      return written;
    // Taking nothing without failing would repeat the same call for ever. No errno belongs to it,
    // so one is set here.
    if (n == 0) {
      errno = EIO;
      return IoResult::kWriteFailed;
    }
    // Offset and span advance together: if 4 of 10 bytes at offset 100 are taken, the next write
    // puts the remaining 6 at 104.
    offset += n;
    bytes = bytes.subspan(n);
  }
  return IoResult::kOk;
}

IoResult Descriptor::Sync() {
  if (!IsOpen()) return NotOpen();
  return files_->Sync(fd_);
}

IoResult Descriptor::Allocate(std::uint64_t offset, std::uint64_t length) {
  if (!IsOpen()) return NotOpen();
  return files_->Allocate(fd_, offset, length);
}

IoResult Descriptor::Truncate(std::uint64_t size) {
  if (!IsOpen()) return NotOpen();
  return files_->Truncate(fd_, size);
}

IoResult Descriptor::Status(FileStatus& status) {
  if (!IsOpen()) return NotOpen();
  return files_->Status(fd_, status);
}

IoResult Descriptor::Close() {
  if (!IsOpen()) return NotOpen();
  // The number is given up before the result is known, so a failed close is not tried again; the
  // number might by then belong to another file.
  return files_->Close(std::exchange(fd_, -1));
}

// Empty input succeeds without a write. After a failure part of the bytes may already be in the
// file.
IoResult WriteAll(FileLayer& files, int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    std::size_t n = 0;
    if (const IoResult written = files.Write(fd, bytes, n); written != IoResult::kOk)
      return written;
    if (n == 0) {
      errno = EIO;
      return IoResult::kWriteFailed;
    }
    bytes = bytes.subspan(n);
  }
  return IoResult::kOk;
}

// "out.csv" has an empty parent path, which could not be opened for SyncFolder, so it becomes ".".
std::filesystem::path FolderOf(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// `named_` means that this object must remove `path_`. Clearing it in the source keeps the
// source's destructor from deleting the file that the new owner holds.
NewFile::NewFile(NewFile&& other) noexcept
    : files_(other.files_),
      file_(std::move(other.file_)),
      path_(std::move(other.path_)),
      named_(std::exchange(other.named_, false)) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    Drop();
    files_ = other.files_;
    file_ = std::move(other.file_);
    path_ = std::move(other.path_);
    named_ = std::exchange(other.named_, false);
  }
  return *this;
}

NewFile::~NewFile() {
  Drop();
}

// Assigning an empty Descriptor closes the file, then the temporary name goes. `files_` is null in
// a default-made object, but `named_` is then false, so it is not used.
void NewFile::Drop() {
  const KeptErrno kept;
  file_ = Descriptor();
  if (named_) files_->Unlink(path_);
  named_ = false;
}

IoResult NewFile::CreateAt(FileLayer& files, const std::filesystem::path& temporary,
                           NewFile& file) {
  // Whatever `file` held is dropped first. Doing so later could remove the new file, if the old
  // one had the same temporary name.
  file = NewFile();
  files.Unlink(temporary);  // nothing there is the usual case
  Descriptor opened;
  if (const IoResult result = files.Open(temporary, kNewFileFlags, kNewFileMode, opened);
      result != IoResult::kOk)
    return result;
  file.files_ = &files;
  file.file_ = std::move(opened);
  file.path_ = temporary;
  file.named_ = true;
  return IoResult::kOk;
}

IoResult NewFile::CreateUnique(FileLayer& files, const std::filesystem::path& prefix,
                               NewFile& file) {
  file = NewFile();
  constexpr int kTries = 100;
  IoResult result = IoResult::kFileExists;
  for (int i = 0; i < kTries; ++i) {
    std::filesystem::path name = prefix;
    // Appends to the last part of the path, where /= would make a folder of it.
    name += RandomLetters();
    Descriptor opened;
    result = files.Open(name, kNewFileFlags, kNewFileMode, opened);
    if (result == IoResult::kOk) {
      file.files_ = &files;
      file.file_ = std::move(opened);
      file.path_ = std::move(name);
      file.named_ = true;
      return result;
    }
    // Only a taken name is worth another try; a missing folder, say, would fail the same way each
    // time. The test reads errno, so nothing that may change it can come between Open and here.
    if (errno != EEXIST) return result;
  }
  return result;
}

// The order carries the guarantee: the contents are synced before the rename, so the target's name
// does not come to stand for data that never reached the disk. A failed sync or rename leaves
// `named_` set, and Drop then removes the temporary file. The descriptor is closed in each case,
// so a failed commit cannot be repeated on the same object.
IoResult NewFile::CommitAs(const std::filesystem::path& target, Step* failed) {
  const auto fail = [failed](Step step, IoResult result) {
    if (failed) *failed = step;
    return result;
  };
  if (failed) *failed = Step::kNone;
  if (!file_.IsOpen()) return fail(Step::kSync, NotOpen());
  IoResult result = file_.Sync();
  if (result != IoResult::kOk) {
    const KeptErrno kept;
    file_.Close();
    return fail(Step::kSync, result);
  }
  // Counted as the sync step, because a close too can report that written data was lost.
  if (result = file_.Close(); result != IoResult::kOk) return fail(Step::kSync, result);
  // True after Unlink: the file has no name left to rename.
  if (!named_) {
    errno = ENOENT;
    return fail(Step::kRename, IoResult::kPathNotFound);
  }
  if (result = files_->Rename(path_, target); result != IoResult::kOk)
    return fail(Step::kRename, result);
  // Cleared before the folder sync, so that a failure there does not make Drop unlink a name this
  // object no longer owns.
  named_ = false;
  if (result = files_->SyncFolder(FolderOf(target)); result != IoResult::kOk)
    return fail(Step::kSyncFolder, result);
  return IoResult::kOk;
}

void NewFile::Unlink() {
  if (named_) files_->Unlink(path_);
  named_ = false;
}

IoResult ReplaceFile(FileLayer& files, const std::filesystem::path& target,
                     std::span<const std::uint8_t> bytes, const std::filesystem::path& temporary) {
  NewFile file;
  // The unique name lies in the target's own folder because rename cannot cross file systems.
  IoResult result = temporary.empty() ? NewFile::CreateUnique(files, target.string() + ".", file)
                                      : NewFile::CreateAt(files, temporary, file);
  if (result != IoResult::kOk) return result;
  // On this return the destructor of `file` closes and removes the temporary file, and errno still
  // tells why the write failed.
  if (result = file.file().WriteAll(bytes); result != IoResult::kOk) return result;
  return file.CommitAs(target);
}

}  // namespace basics
