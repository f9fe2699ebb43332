// SPDX-License-Identifier: MIT
#pragma once
// A FileSystem that passes every call on and lets a test watch them: which paths were opened or
// created, and a hook before every record write, before every sync and after every close of a
// file that was written. The killed-while-saving test ends the process from the write hook; the
// random run checks the file against the MonthBook from the close hook.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "storage/file_system.h"

namespace diary::testing {

// Each open or create call goes to the inner file system first, and Wrap then puts a File round
// the result. That File reports its later writes, syncs and closes to the same hooks and counters
// as every other file of this object. Rename, Link, Remove and the other path calls have no hook.
class ObservingFileSystem final : public storage::FileSystem {
 public:
  // Any hook may be left empty, as each is tested before it is called. They run synchronously
  // inside the file call, so a hook that ends the process keeps that call from reaching the inner
  // file.
  struct Hooks {
    std::function<void(int write_number)> before_write;  // counted over all files, from 1
    // Also before every write: where it goes (record number since the last seek) and what.
    std::function<void(const std::filesystem::path&, std::uint32_t record,
                       std::span<const std::uint8_t> bytes)>
        on_write;
    std::function<void()> before_sync;
    // Called whatever result the inner close gave.
    std::function<void(const std::filesystem::path&)> after_close_of_written;
  };

  // `inner` is kept by reference and must outlive this object.
  ObservingFileSystem(storage::FileSystem& inner, Hooks hooks)
      : inner_(inner), shared_(std::make_shared<Shared>()) {
    shared_->hooks = std::move(hooks);
  }

  // Holds attempts, failed ones and read-only opens too, in call order with repeats. The reference
  // is to the live list, which later opens extend.
  const std::vector<std::filesystem::path>& Opened() const { return shared_->opened; }
  // Also takes in the targets of Rename and Link, noted before the call and so even when it fails.
  const std::vector<std::filesystem::path>& Created() const { return shared_->created; }
  int Writes() const { return shared_->writes; }

  storage::IoResult OpenExisting(const std::filesystem::path& path, std::size_t record_size,
                                 std::unique_ptr<storage::RecordFile>& file) override {
    shared_->opened.push_back(path);
    // Wrap takes `file` by reference, so it sees what the inner call stored there, whatever order
    // the arguments are evaluated in.
    return Wrap(path, inner_.OpenExisting(path, record_size, file), file);
  }
  storage::IoResult Create(const std::filesystem::path& path, std::size_t record_size,
                           std::unique_ptr<storage::RecordFile>& file) override {
    shared_->created.push_back(path);
    return Wrap(path, inner_.Create(path, record_size, file), file);
  }
  storage::IoResult Rename(const std::filesystem::path& from,
                           const std::filesystem::path& to) override {
    shared_->created.push_back(to);
    return inner_.Rename(from, to);
  }
  bool Exists(const std::filesystem::path& path) override { return inner_.Exists(path); }
  storage::IoResult CreateNew(const std::filesystem::path& path, std::size_t record_size,
                              std::unique_ptr<storage::RecordFile>& file) override {
    shared_->created.push_back(path);
    return Wrap(path, inner_.CreateNew(path, record_size, file), file);
  }
  storage::IoResult Link(const std::filesystem::path& from,
                         const std::filesystem::path& to) override {
    shared_->created.push_back(to);
    return inner_.Link(from, to);
  }
  storage::IoResult Remove(const std::filesystem::path& path) override {
    return inner_.Remove(path);
  }
  storage::IoResult SyncFolder(const std::filesystem::path& folder) override {
    return inner_.SyncFolder(folder);
  }
  storage::IoResult OpenReadOnly(const std::filesystem::path& path, std::size_t record_size,
                                 std::unique_ptr<storage::RecordFile>& file) override {
    shared_->opened.push_back(path);
    return Wrap(path, inner_.OpenReadOnly(path, record_size, file), file);
  }
  storage::IoResult IdentityOf(const std::filesystem::path& path,
                               storage::FileIdentity& identity) override {
    return inner_.IdentityOf(path, identity);
  }

 private:
  // Held by shared_ptr in each File as well, so a file still open after the file system object is
  // gone can use its hooks and counters.
  struct Shared {
    Hooks hooks;
    std::vector<std::filesystem::path> opened;
    std::vector<std::filesystem::path> created;
    int writes = 0;
  };

  class File final : public storage::RecordFile {
   public:
    File(std::filesystem::path path, std::unique_ptr<storage::RecordFile> inner,
         std::shared_ptr<Shared> shared)
        : path_(std::move(path)), inner_(std::move(inner)), shared_(std::move(shared)) {}
    storage::IoResult Seek(std::uint32_t record) override {
      const storage::IoResult result = inner_->Seek(record);
      // Moves only on success.
      if (result == basics::IoResult::kOk) position_ = record;
      return result;
    }
    storage::IoResult Read(std::span<std::uint8_t> record) override {
      const storage::IoResult result = inner_->Read(record);
      if (result == basics::IoResult::kOk) ++position_;
      return result;
    }
    storage::IoResult Write(std::span<const std::uint8_t> record) override {
      // Counted before the hook runs, so a hook that kills at 3 leaves exactly two writes passed
      // on to the inner files.
      ++shared_->writes;
      // Set before the inner write, so a file whose only write failed still gets its close hook.
      written_ = true;
      if (shared_->hooks.before_write) shared_->hooks.before_write(shared_->writes);
      if (shared_->hooks.on_write) shared_->hooks.on_write(path_, position_, record);
      const storage::IoResult result = inner_->Write(record);
      if (result == basics::IoResult::kOk) ++position_;
      return result;
    }
    storage::IoResult Sync() override {
      if (shared_->hooks.before_sync) shared_->hooks.before_sync();
      return inner_->Sync();
    }
    storage::IoResult Allocate(std::uint32_t first, std::uint32_t count) override {
      return inner_->Allocate(first, count);
    }
    storage::IoResult Close() override {
      // The inner file is closed first, so the hook can open the path again and look at the
      // finished file.
      const storage::IoResult result = inner_->Close();
      if (written_ && shared_->hooks.after_close_of_written)
        shared_->hooks.after_close_of_written(path_);
      return result;
    }
    storage::IoResult Identity(storage::FileIdentity& identity) override {
      return inner_->Identity(identity);
    }

   private:
    std::filesystem::path path_;
    std::unique_ptr<storage::RecordFile> inner_;
    std::shared_ptr<Shared> shared_;
    bool written_ = false;
    // The record the next call works on: after Seek(434) two good writes report 434 and 435 to
    // on_write.
    std::uint32_t position_ = 0;
  };

  storage::IoResult Wrap(const std::filesystem::path& path, storage::IoResult result,
                         std::unique_ptr<storage::RecordFile>& file) {
    // On failure `file` stays as the inner call left it. On success the new File takes over the
    // inner pointer before `file` is assigned, so nothing is closed in between.
    if (result == basics::IoResult::kOk && file)
      file = std::make_unique<File>(path, std::move(file), shared_);
    return result;
  }

  storage::FileSystem& inner_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace diary::testing
