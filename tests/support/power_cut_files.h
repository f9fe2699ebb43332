// SPDX-License-Identifier: MIT
#pragma once
// A file system in memory below the file layer that knows what a power cut would leave: per
// file, the bytes as they were at its last fsync, and per folder, the names as they were at its
// last folder fsync. PowerCut() drops every write not yet synced and every name made, renamed,
// linked or removed since its folder was last synced, as a machine that loses power does; the
// descriptors open before it are gone.
//
//   test_support::PowerCutFiles disk;
//   disk.AddFolder("/drives/drive_c/diarix");
//   auto files = storage::MakePosixFileSystem(disk);
//   ... run the code under test ...
//   disk.PowerCut();  // or AfterPowerCut() for a copy, leaving this one running
//
// Paths are taken as absolute ones ("/" is always there); no symlinks, owners or free-space
// limits. Every failure sets errno as the system call would.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "basics/file_layer.h"

namespace test_support {

class PowerCutFiles final : public basics::FileLayer {
 public:
  using Bytes = std::vector<std::uint8_t>;
  PowerCutFiles();

  // --- what a test sets up, durable at once ---
  // Makes the folder and its parents.
  void AddFolder(const std::filesystem::path& folder);
  // Makes or replaces the file with `bytes` (its folder must be there).
  void AddFile(const std::filesystem::path& path, const Bytes& bytes);

  // --- what a test looks at ---
  // The file's bytes as they are now; empty when there is no file of that name.
  std::optional<Bytes> Contents(const std::filesystem::path& path) const;
  // The names in `folder` as they are now, sorted.
  std::vector<std::string> NamesIn(const std::filesystem::path& folder) const;
  // Counts every fsync of a file or a folder that could make something more durable: a test
  // that looks at what a power cut would leave need look again only when it moved on (or when
  // what it expects changed).
  std::uint64_t DurableChanges() const { return durable_changes_; }

  // --- the power cut ---
  // Every write since a file's last fsync undone, every name change since its folder's last
  // fsync undone (a folder whose own name goes takes what is in it along), nothing open.
  void PowerCut();
  // What PowerCut() would leave, as a new file system; this one goes on as it is.
  PowerCutFiles AfterPowerCut() const;

  // Runs after every call into the layer (not those of the hook itself while it runs).
  void SetAfterEachCall(std::function<void()> hook) { after_each_call_ = std::move(hook); }

  // --- the layer ---
  basics::IoResult Open(const std::filesystem::path& path, int flags, unsigned mode,
                        basics::Descriptor& file) override;
  basics::IoResult Read(int fd, std::span<std::uint8_t> bytes, std::size_t& done) override;
  basics::IoResult ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> bytes,
                          std::size_t& done) override;
  basics::IoResult Write(int fd, std::span<const std::uint8_t> bytes, std::size_t& done) override;
  basics::IoResult WriteAt(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                           std::size_t& done) override;
  basics::IoResult Sync(int fd) override;
  basics::IoResult Allocate(int fd, std::uint64_t offset, std::uint64_t length) override;
  basics::IoResult Truncate(int fd, std::uint64_t size) override;
  basics::IoResult Status(int fd, basics::FileStatus& status) override;
  basics::IoResult Close(int fd) override;
  basics::IoResult StatusOf(const std::filesystem::path& path, bool follow_symlink,
                            basics::FileStatus& status) override;
  basics::IoResult Rename(const std::filesystem::path& from,
                          const std::filesystem::path& to) override;
  basics::IoResult Link(const std::filesystem::path& from,
                        const std::filesystem::path& to) override;
  basics::IoResult Unlink(const std::filesystem::path& path) override;
  basics::IoResult MakeFolder(const std::filesystem::path& path, unsigned mode) override;
  basics::IoResult SyncFolder(const std::filesystem::path& folder) override;

 private:
  // A file or a folder, whatever names it has.
  struct Node {
    bool folder = false;
    unsigned mode = 0;
    Bytes data;    // as it is now
    Bytes synced;  // as it was at the last fsync
  };
  struct OpenFile {
    int node = 0;
    int flags = 0;
    std::uint64_t position = 0;
  };
  using Names = std::map<std::string, int>;  // a normal absolute path -> node

  static std::string Key(const std::filesystem::path& path);
  static std::string Parent(const std::string& key);
  // The node of `key` now, or -1 with errno set: ENOENT, or ENOTDIR for a file on the way.
  int Find(const std::string& key) const;
  // 0 when the folder `key` would go in is there, else its errno.
  int ParentError(const std::string& key) const;
  int NewNode(bool folder, unsigned mode);
  OpenFile* OpenOf(int fd);
  basics::IoResult Fail(int error, basics::IoResult other);
  basics::IoResult Done(basics::IoResult result);
  void SyncFolderNames(const std::string& folder);

  std::vector<Node> nodes_;
  Names names_;    // as they are now
  Names durable_;  // as a power cut would leave them
  std::map<int, OpenFile> open_;
  int next_fd_ = 1000;
  std::uint64_t durable_changes_ = 0;
  std::function<void()> after_each_call_;
  bool in_hook_ = false;
};

}  // namespace test_support
