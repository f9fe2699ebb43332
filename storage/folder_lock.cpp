// SPDX-License-Identifier: MIT
#include "storage/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace storage {
namespace {

// Takes an exclusive flock on a folder with one attempt and, when it is refused, finds the holder
// by matching the folder's device and inode against the kernel's lock list. The open descriptor
// carries the lock, so it is kept for the object's life. HolderName looks up the program later,
// from the saved process id.
std::string ReadProcLocks() {
  std::ifstream in("/proc/locks");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

pid_t FlockHolder(int fd, const std::string& locks) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return 0;
  // Lines like "3: FLOCK  ADVISORY  WRITE 4711 08:01:1234 0 EOF": the device's major and minor
  // number in hex, then the inode. Waiting locks carry "->" after the number and are skipped.
  std::istringstream lines(locks);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string number, kind, advisory, mode, device;
    long pid = 0;
    // In a waiting line "->" lands in kind and shifts the rest, so pid meets WRITE and the
    // extraction fails.
    if (!(fields >> number >> kind >> advisory >> mode >> pid >> device)) continue;
    if (kind != "FLOCK" || pid <= 0) continue;
    unsigned major_number = 0;
    unsigned minor_number = 0;
    unsigned long long inode = 0;
    char end = 0;
    // The last %c must find nothing: 08:01:1234 converts three fields, 08:01:1234x four, and is
    // skipped.
    if (std::sscanf(device.c_str(), "%x:%x:%llu%c", &major_number, &minor_number, &inode, &end) !=
        3) {
      continue;
    }
    if (major_number == major(info.st_dev) && minor_number == minor(info.st_dev) &&
        inode == static_cast<unsigned long long>(info.st_ino)) {
      return static_cast<pid_t>(pid);
    }
  }
  return 0;
}

FolderLock::FolderLock(const std::filesystem::path& folder) {
  int fd = -1;
  do {
    // Close-on-exec matters because a started program inheriting the descriptor would keep the
    // lock alive.
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  int locked = -1;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    if (errno == EWOULDBLOCK) {
      held_elsewhere_ = true;
      // Needs fd still open for its fstat; gives 0 if the holder let go meanwhile.
      holder_pid_ = FlockHolder(fd, ReadProcLocks());
    } else {
      // Saved before the close below can change errno.
      error_ = errno;
    }
    ::close(fd);
    return;
  }
  fd_ = fd;
}

std::string FolderLock::HolderName() const {
  if (holder_pid_ <= 0) return {};
  std::ifstream in("/proc/" + std::to_string(holder_pid_) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

}  // namespace storage
