// SPDX-License-Identifier: MIT
#pragma once
// The diary folder as other programs change it. Sync tools (Syncthing, Nextcloud, Dropbox) put a
// new version of a year file in place by renaming it over the old one, and leave conflict copies
// beside it; git writes the file anew. The watch tells which names of the folder changed, without
// waiting: its descriptor becomes readable when something happened, for the wait of the console.
//
// It does not tell the diary's own writes from others': a save of the diary reads as a changed
// year file too. Taking one's own write in again finds nothing new in it (the records are as the
// diary last wrote them), so the diary redraws nothing for it.

#include <filesystem>
#include <set>
#include <string>

namespace storage {

class FolderWatch {
 public:
  // Starts watching `folder` (and its parent, for the folder itself being removed or replaced).
  // Watching() is false when the system cannot (no inotify, its limit reached, no folder yet):
  // the diary then sees changes only when it reads and saves.
  explicit FolderWatch(std::filesystem::path folder);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  bool Watching() const { return fd_ >= 0; }
  // Readable (poll) while changes wait to be collected; -1 when not watching.
  int Descriptor() const { return fd_; }

  // Reads what the system has noted, without waiting, and keeps it for Take(); afterwards the
  // descriptor is not readable until something else happens.
  void Collect();

  struct Changes {
    // Names in the folder that were written and closed, renamed into it, created, deleted or
    // renamed away.
    std::set<std::string> names;
    // The folder itself was removed, renamed or replaced, or more happened than the system could
    // note: any file in it may have changed.
    bool everything = false;
    bool Any() const { return everything || !names.empty(); }
    // Whether the file `name` may have changed.
    bool Touches(const std::string& name) const { return everything || names.count(name) > 0; }
  };
  // What changed since the last Take(), collecting first; empties it.
  Changes Take();

 private:
  // Watches the folder at its path again (after it was replaced); false while it is missing.
  bool WatchFolder();

  std::filesystem::path folder_;
  int fd_ = -1;
  int folder_wd_ = -1;
  int parent_wd_ = -1;
  Changes collected_;
};

}  // namespace storage
