// SPDX-License-Identifier: MIT
#include "storage/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace storage {
namespace {

// A file written in place ends with its close; a new version renamed over it (the sync tools'
// way) arrives as a rename into the folder. Removals count too: the file is no longer what the
// diary read. IN_EXCL_UNLINK: a file removed while open elsewhere says nothing more.
constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE |
                                        IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                        IN_EXCL_UNLINK;
// In the parent only the folder's own name matters: made, removed or renamed.
constexpr std::uint32_t kParentEvents =
    IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR;

}  // namespace

FolderWatch::FolderWatch(std::filesystem::path folder) : folder_(std::move(folder)) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  parent_wd_ = ::inotify_add_watch(fd_, folder_.parent_path().c_str(), kParentEvents);
  if (!WatchFolder() && parent_wd_ < 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) ::close(fd_);  // takes its watches with it
}

bool FolderWatch::WatchFolder() {
  if (folder_wd_ >= 0) ::inotify_rm_watch(fd_, folder_wd_);
  folder_wd_ = ::inotify_add_watch(fd_, folder_.c_str(), kFolderEvents);
  return folder_wd_ >= 0;
}

void FolderWatch::Collect() {
  if (fd_ < 0) return;
  const std::string folder_name = folder_.filename().string();
  alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
  for (;;) {
    const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;  // nothing more for now (EAGAIN), or the watch is broken
    bool rewatch = false;
    for (ssize_t at = 0; at < got;) {
      inotify_event event{};
      std::memcpy(&event, buffer.data() + at, sizeof event);
      const char* name_bytes = buffer.data() + at + sizeof event;
      const std::string name = event.len > 0 ? std::string(name_bytes) : std::string();
      at += static_cast<ssize_t>(sizeof event + event.len);

      if ((event.mask & IN_Q_OVERFLOW) != 0) {
        collected_.everything = true;
      } else if (event.wd == folder_wd_ && folder_wd_ >= 0) {
        if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
          collected_.everything = true;
          rewatch = true;
        } else if ((event.mask & IN_IGNORED) != 0) {
          folder_wd_ = -1;  // gone with its folder
          rewatch = true;
        } else if (!name.empty()) {
          collected_.names.insert(name);
        }
      } else if (event.wd == parent_wd_ && parent_wd_ >= 0 && name == folder_name) {
        // Another folder under the name, or none: its files are others than those watched.
        collected_.everything = true;
        rewatch = true;
      }
    }
    if (rewatch) WatchFolder();
  }
}

FolderWatch::Changes FolderWatch::Take() {
  Collect();
  return std::exchange(collected_, Changes{});
}

}  // namespace storage
