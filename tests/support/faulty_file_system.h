// SPDX-License-Identifier: MIT
#pragma once
// A FileSystem that passes every call to another one, except the calls chosen to fail: the n-th
// call of a kind (counted over all files since construction, the first call being 1) returns a
// chosen I/O result instead, and the inner call is not made. Tests reach every error path this
// way, also as root, where permission bits stop nothing.
//
//   storage::FaultyFileSystem files(*real);
//   files.FailNth(storage::FaultyFileSystem::Operation::kWrite, 3, basics::IoResult::kWriteFailed);

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>

#include "storage/file_system.h"

namespace storage {

class FaultyFileSystem final : public FileSystem {
 public:
  enum class Operation {
    kOpen,
    kSeek,
    kRead,
    kWrite,
    kSync,
    kClose,
    kRename,
    kCreateNew,
    kLink,
    kRemove,
    kSyncFolder,
    kAllocate,
    kIdentity,  // of an open file and of a name together
  };
  static constexpr std::size_t kOperationCount = 13;

  // `inner` must outlive this object; the files it opens may outlive it.
  explicit FaultyFileSystem(FileSystem& inner);

  // The n-th call of `op` fails with `result`. kOpen counts OpenExisting, OpenReadOnly and
  // Create together; CreateNew has a count of its own.
  void FailNth(Operation op, int n, IoResult result);
  // Every call of `op` from the n-th on fails with `result` (a disk that has filled up).
  void FailFrom(Operation op, int n, IoResult result);
  // Runs `action` right before the n-th call of `op` is made (or fails): another program
  // changing the files at that moment, a sync tool renaming a new version in, say.
  void RunBeforeNth(Operation op, int n, std::function<void()> action);
  // Calls of `op` so far, failed ones included.
  int Calls(Operation op) const;

  IoResult OpenExisting(const std::filesystem::path& path, std::size_t record_size,
                        std::unique_ptr<RecordFile>& file) override;
  IoResult Create(const std::filesystem::path& path, std::size_t record_size,
                  std::unique_ptr<RecordFile>& file) override;
  IoResult Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  bool Exists(const std::filesystem::path& path) override;
  IoResult CreateNew(const std::filesystem::path& path, std::size_t record_size,
                     std::unique_ptr<RecordFile>& file) override;
  IoResult Link(const std::filesystem::path& from, const std::filesystem::path& to) override;
  IoResult Remove(const std::filesystem::path& path) override;
  IoResult SyncFolder(const std::filesystem::path& folder) override;
  IoResult OpenReadOnly(const std::filesystem::path& path, std::size_t record_size,
                        std::unique_ptr<RecordFile>& file) override;
  IoResult IdentityOf(const std::filesystem::path& path, FileIdentity& identity) override;

  struct State;

 private:
  FileSystem& inner_;
  std::shared_ptr<State> state_;
};

// The operation in words ("write", "folder sync"); gtest prints a parameter with it.
const char* OperationName(FaultyFileSystem::Operation op);
void PrintTo(FaultyFileSystem::Operation op, std::ostream* os);

}  // namespace storage
