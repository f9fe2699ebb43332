// SPDX-License-Identifier: MIT
#include "tests/support/power_cut_files.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

namespace test_support {

using basics::IoResult;

namespace {

// Keeps a file system in memory as two name tables, names_ for now and durable_ for what a power
// cut leaves, both pointing into one list of nodes. Each node likewise holds its current and its
// synced bytes. Calls of the layer change only the current side until Sync or SyncFolder copies it
// to the durable side, and PowerCut copies the durable side back. Nodes are never removed from the
// list, so an index stays valid for durable names and open descriptors after its current name is
// gone. Calls of the layer end in Done or Fail, which run the test's hook.
bool Writable(int flags) {
  return (flags & O_ACCMODE) != O_RDONLY;
}
// The access mode is a field to compare, not a set of bits to test, so O_RDWR passes both this
// check and Writable.
bool Readable(int flags) {
  return (flags & O_ACCMODE) != O_WRONLY;
}

}  // namespace

// The root goes into both tables directly because no parent could hold it; the walks up a path
// rely on finding it there.
PowerCutFiles::PowerCutFiles() {
  const int root = NewNode(true, 0755);
  names_["/"] = root;
  durable_["/"] = root;
}

// Gives every spelling of a path one key, so lookups can compare strings: "drives/./c/" becomes
// "/drives/c". ".." is resolved on the text alone, without asking whether the folder before it
// exists.
std::string PowerCutFiles::Key(const std::filesystem::path& path) {
  const std::filesystem::path absolute =
      path.is_absolute() ? path : std::filesystem::path("/") / path;
  std::string key = absolute.lexically_normal().generic_string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// "/a/b" gives "/a", and "/a" gives "/". The root is its own parent, so code that looks for
// children or walks upwards has to except "/" itself.
std::string PowerCutFiles::Parent(const std::string& key) {
  const std::size_t slash = key.rfind('/');
  if (slash == 0 || slash == std::string::npos) return "/";
  return key.substr(0, slash);
}

int PowerCutFiles::ParentError(const std::string& key) const {
  if (key == "/") return 0;
  const std::string parent = Parent(key);
  const auto it = names_.find(parent);
  if (it == names_.end()) {
    // An error further up wins over ENOENT: with a file at "/a", the key "/a/b/c" finds no "/a/b",
    // asks again for that key and gets ENOTDIR.
    const int above = ParentError(parent);
    return above != 0 ? above : ENOENT;
  }
  return nodes_[static_cast<std::size_t>(it->second)].folder ? 0 : ENOTDIR;
}

// Leaves the hook alone, unlike Fail, so callers pass errno on to Fail at once, before anything
// else can change it.
int PowerCutFiles::Find(const std::string& key) const {
  const int error = ParentError(key);
  if (error != 0) {
    errno = error;
    return -1;
  }
  const auto it = names_.find(key);
  if (it == names_.end()) {
    errno = ENOENT;
    return -1;
  }
  return it->second;
}

// Returns an index because push_back may move the nodes: a Node reference taken earlier must not
// be used after this call. Both byte vectors start empty, so a new file whose name was synced but
// whose bytes were not comes back empty after a power cut.
int PowerCutFiles::NewNode(bool folder, unsigned mode) {
  nodes_.push_back({folder, mode & 07777, {}, {}});
  return static_cast<int>(nodes_.size() - 1);
}

// The pointer goes into the map and holds until that descriptor is closed or a power cut clears
// the table.
PowerCutFiles::OpenFile* PowerCutFiles::OpenOf(int fd) {
  const auto it = open_.find(fd);
  return it == open_.end() ? nullptr : &it->second;
}

// The hook sees the call's change already made. in_hook_ keeps calls that the hook makes into the
// layer from starting it again without end, and errno is put back because those calls may
// overwrite it.
IoResult PowerCutFiles::Done(IoResult result) {
  if (after_each_call_ && !in_hook_) {
    const int error = errno;
    in_hook_ = true;
    after_each_call_();
    in_hook_ = false;
    errno = error;
  }
  return result;
}

IoResult PowerCutFiles::Fail(int error, IoResult other) {
  errno = error;
  return Done(basics::IoResultFromErrno(error, other));
}

// Builds the path from the top, so "/a/b" makes "/a" first; a name already there keeps its node
// and mode.
void PowerCutFiles::AddFolder(const std::filesystem::path& folder) {
  std::string at;
  for (const auto& part : std::filesystem::path(Key(folder)).relative_path()) {
    at += "/" + part.string();
    if (names_.contains(at)) continue;
    const int node = NewNode(true, 0700);
    names_[at] = node;
    durable_[at] = node;
  }
}

void PowerCutFiles::AddFile(const std::filesystem::path& path, const Bytes& bytes) {
  const std::string key = Key(path);
  AddFolder(Parent(key));
  auto it = names_.find(key);
  // A file already there keeps its node, so its other links and open descriptors see the new bytes
  // too.
  const int node = it != names_.end() ? it->second : NewNode(false, 0600);
  nodes_[static_cast<std::size_t>(node)].data = bytes;
  nodes_[static_cast<std::size_t>(node)].synced = bytes;
  names_[key] = node;
  durable_[key] = node;
}

std::optional<PowerCutFiles::Bytes> PowerCutFiles::Contents(
    const std::filesystem::path& path) const {
  const auto it = names_.find(Key(path));
  // A folder counts as no file here, while an empty file gives an empty vector.
  if (it == names_.end() || nodes_[static_cast<std::size_t>(it->second)].folder)
    return std::nullopt;
  return nodes_[static_cast<std::size_t>(it->second)].data;
}

// Scans the whole table for direct children. The keys share the folder's prefix, so the map's
// order is also the order of the last parts. A folder that isn't there gives an empty list.
std::vector<std::string> PowerCutFiles::NamesIn(const std::filesystem::path& folder) const {
  const std::string key = Key(folder);
  std::vector<std::string> names;
  for (const auto& [name, node] : names_) {
    if (name != "/" && Parent(name) == key) names.push_back(name.substr(name.rfind('/') + 1));
  }
  return names;
}

void PowerCutFiles::PowerCut() {
  // A name survives when it was durable and so was every folder on its way.
  Names kept;
  for (const auto& [key, node] : durable_) {
    bool reachable = true;
    // With "/a/b/f" and "/a/b" durable but "/a" not, the walk from "/a/b/f" finds "/a/b", then
    // misses "/a", and the file is dropped.
    for (std::string at = key; at != "/" && reachable; at = Parent(at)) {
      const auto parent = durable_.find(Parent(at));
      reachable =
          parent != durable_.end() && nodes_[static_cast<std::size_t>(parent->second)].folder;
    }
    if (reachable) kept[key] = node;
  }
  names_ = kept;
  durable_ = std::move(kept);
  for (Node& node : nodes_) node.data = node.synced;
  // next_fd_ is not reset, so a descriptor number from before the cut fails with EBADF instead of
  // reaching a file opened later.
  open_.clear();
}

PowerCutFiles PowerCutFiles::AfterPowerCut() const {
  PowerCutFiles copy = *this;
  // The hook belongs to the running file system, and a copy taken inside it would carry in_hook_
  // as true, which would keep a hook set on the copy from running.
  copy.after_each_call_ = nullptr;
  copy.in_hook_ = false;
  copy.PowerCut();
  return copy;
}

// Replaces the folder's direct children as a set, so removals become durable along with additions.
// After a rename from "/a/x" to "/b/x", syncing only "/b" leaves both names after a cut, and
// syncing only "/a" leaves neither.
void PowerCutFiles::SyncFolderNames(const std::string& folder) {
  std::erase_if(durable_, [&](const auto& entry) {
    return entry.first != "/" && Parent(entry.first) == folder;
  });
  for (const auto& [key, node] : names_) {
    if (key != "/" && Parent(key) == folder) durable_[key] = node;
  }
  ++durable_changes_;
}

IoResult PowerCutFiles::Open(const std::filesystem::path& path, int flags, unsigned mode,
                             basics::Descriptor& file) {
  // Reset before the checks, so a failed open leaves no descriptor in `file`.
  file = basics::Descriptor();
  const std::string key = Key(path);
  if (const int error = ParentError(key); error != 0) return Fail(error, IoResult::kAccessDenied);
  int node = -1;
  if (const auto it = names_.find(key); it != names_.end()) {
    if ((flags & O_CREAT) && (flags & O_EXCL)) return Fail(EEXIST, IoResult::kAccessDenied);
    node = it->second;
    Node& found = nodes_[static_cast<std::size_t>(node)];
    if (found.folder && Writable(flags)) return Fail(EISDIR, IoResult::kAccessDenied);
    if (!found.folder && (flags & O_DIRECTORY)) return Fail(ENOTDIR, IoResult::kAccessDenied);
    // Only the current bytes go: until the file is synced, a power cut brings the old ones back.
    if (!found.folder && (flags & O_TRUNC) && Writable(flags)) found.data.clear();
  } else {
    if (!(flags & O_CREAT)) return Fail(ENOENT, IoResult::kAccessDenied);
    node = NewNode(false, mode);
    names_[key] = node;
  }
  const int fd = next_fd_++;
  open_[fd] = {node, flags, 0};
  file = basics::Descriptor(*this, fd);
  return Done(IoResult::kOk);
}

IoResult PowerCutFiles::Read(int fd, std::span<std::uint8_t> bytes, std::size_t& done) {
  done = 0;
  OpenFile* open = OpenOf(fd);
  if (open == nullptr || !Readable(open->flags)) return Fail(EBADF, IoResult::kReadFailed);
  const IoResult result = ReadAt(fd, open->position, bytes, done);
  // done is 0 after a failure or at the end of the file, so the position then stays.
  open->position += done;
  return result;
}

IoResult PowerCutFiles::ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> bytes,
                               std::size_t& done) {
  done = 0;
  OpenFile* open = OpenOf(fd);
  if (open == nullptr || !Readable(open->flags)) return Fail(EBADF, IoResult::kReadFailed);
  const Node& node = nodes_[static_cast<std::size_t>(open->node)];
  if (node.folder) return Fail(EISDIR, IoResult::kReadFailed);
  // Starting at or past the end is a success with done 0. With 10 bytes, offset 8 and room for 5,
  // done is 2.
  if (offset < node.data.size()) {
    done = std::min<std::size_t>(bytes.size(), node.data.size() - offset);
    std::copy_n(node.data.begin() + static_cast<std::ptrdiff_t>(offset), done, bytes.begin());
  }
  return Done(IoResult::kOk);
}

IoResult PowerCutFiles::Write(int fd, std::span<const std::uint8_t> bytes, std::size_t& done) {
  done = 0;
  OpenFile* open = OpenOf(fd);
  if (open == nullptr || !Writable(open->flags)) return Fail(EBADF, IoResult::kWriteFailed);
  // WriteAt finds the end by itself; the position is set here so that it lies behind the appended
  // bytes afterwards.
  if (open->flags & O_APPEND)
    open->position = nodes_[static_cast<std::size_t>(open->node)].data.size();
  const IoResult result = WriteAt(fd, open->position, bytes, done);
  open->position += done;
  return result;
}

IoResult PowerCutFiles::WriteAt(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                                std::size_t& done) {
  done = 0;
  OpenFile* open = OpenOf(fd);
  if (open == nullptr || !Writable(open->flags)) return Fail(EBADF, IoResult::kWriteFailed);
  Bytes& data = nodes_[static_cast<std::size_t>(open->node)].data;
  if (open->flags & O_APPEND) offset = data.size();
  // Grows only, and fills a gap with zeros: 2 bytes at offset 6 of a 4-byte file make it 8 long,
  // with bytes 4 and 5 zero.
  if (data.size() < offset + bytes.size()) data.resize(offset + bytes.size());
  std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(offset));
  done = bytes.size();
  return Done(IoResult::kOk);
}

IoResult PowerCutFiles::Sync(int fd) {
  OpenFile* open = OpenOf(fd);
  if (open == nullptr) return Fail(EBADF, IoResult::kWriteFailed);
  Node& node = nodes_[static_cast<std::size_t>(open->node)];
  if (node.folder) {
    // The descriptor knows the node, not the path, so a folder renamed since it was opened is
    // synced under its present name.
    for (const auto& [key, named] : names_) {
      if (named == open->node) SyncFolderNames(key);
    }
  } else {
    // Makes the bytes durable but not the file's name, which needs a sync of its folder.
    node.synced = node.data;
    ++durable_changes_;
  }
  return Done(IoResult::kOk);
}

IoResult PowerCutFiles::Allocate(int fd, std::uint64_t offset, std::uint64_t length) {
  OpenFile* open = OpenOf(fd);
  if (open == nullptr || !Writable(open->flags)) return Fail(EBADF, IoResult::kWriteFailed);
  Bytes& data = nodes_[static_cast<std::size_t>(open->node)].data;
  // Never shortens the file, and the added zeros are lost in a power cut unless synced.
  if (data.size() < offset + length) data.resize(offset + length);
  return Done(IoResult::kOk);
}

IoResult PowerCutFiles::Truncate(int fd, std::uint64_t size) {
  OpenFile* open = OpenOf(fd);
  if (open == nullptr) return Fail(EBADF, IoResult::kWriteFailed);
  if (!Writable(open->flags)) return Fail(EINVAL, IoResult::kWriteFailed);
  nodes_[static_cast<std::size_t>(open->node)].data.resize(size);
  return Done(IoResult::kOk);
}

IoResult PowerCutFiles::Status(int fd, basics::FileStatus& status) {
  OpenFile* open = OpenOf(fd);
  if (open == nullptr) return Fail(EBADF, IoResult::kReadFailed);
  const Node& node = nodes_[static_cast<std::size_t>(open->node)];
  status.type =
      node.folder ? basics::FileStatus::Type::kFolder : basics::FileStatus::Type::kRegular;
  status.size = node.folder ? 0 : node.data.size();
  status.device = 1;
  // Taken from the node, so links to one file share it and a rename keeps it; adding 1 keeps it
  // from being 0. StatusOf has to use the same formula for callers that compare a path with an
  // open file.
  status.inode = static_cast<std::uint64_t>(open->node) + 1;
  status.mode = node.mode;
  return Done(IoResult::kOk);
}

IoResult PowerCutFiles::Close(int fd) {
  // Closing syncs nothing, and a second close of the same number gives EBADF.
  if (open_.erase(fd) == 0) return Fail(EBADF, IoResult::kWriteFailed);
  return Done(IoResult::kOk);
}

IoResult PowerCutFiles::StatusOf(const std::filesystem::path& path, bool /*follow_symlink*/,
                                 basics::FileStatus& status) {
  const int node = Find(Key(path));
  if (node < 0) return Fail(errno, IoResult::kPathNotFound);
  const Node& found = nodes_[static_cast<std::size_t>(node)];
  status.type =
      found.folder ? basics::FileStatus::Type::kFolder : basics::FileStatus::Type::kRegular;
  status.size = found.folder ? 0 : found.data.size();
  status.device = 1;
  status.inode = static_cast<std::uint64_t>(node) + 1;
  status.mode = found.mode;
  return Done(IoResult::kOk);
}

// Changes names_ alone, so until the folders concerned are synced a power cut restores the old
// names. A file or empty folder at the target loses that name, but its node stays for open
// descriptors.
IoResult PowerCutFiles::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  const std::string source = Key(from);
  const std::string target = Key(to);
  const int node = Find(source);
  if (node < 0) return Fail(errno, IoResult::kAccessDenied);
  if (const int error = ParentError(target); error != 0)
    return Fail(error, IoResult::kAccessDenied);
  const bool folder = nodes_[static_cast<std::size_t>(node)].folder;
  if (const auto it = names_.find(target); it != names_.end()) {
    // Two names of one file, or the same path twice: a success that changes nothing, as rename()
    // does.
    if (it->second == node) return Done(IoResult::kOk);
    const bool target_folder = nodes_[static_cast<std::size_t>(it->second)].folder;
    if (target_folder && !folder) return Fail(EISDIR, IoResult::kAccessDenied);
    if (!target_folder && folder) return Fail(ENOTDIR, IoResult::kAccessDenied);
    if (target_folder && !NamesIn(target).empty()) return Fail(ENOTEMPTY, IoResult::kAccessDenied);
  }
  // The added slash keeps "/ab" from counting as inside "/a".
  if (folder && target.starts_with(source + "/")) return Fail(EINVAL, IoResult::kAccessDenied);
  // A folder takes everything below it along.
  Names moved;
  // The new names are gathered apart, since adding to names_ while it is being erased from could
  // make the walk meet them again. For "/a" to "/b", "/a/x" becomes "/b" plus "/x".
  std::erase_if(names_, [&](const auto& entry) {
    if (entry.first == source) {
      moved[target] = entry.second;
      return true;
    }
    if (folder && entry.first.starts_with(source + "/")) {
      moved[target + entry.first.substr(source.size())] = entry.second;
      return true;
    }
    return false;
  });
  for (auto& [key, moved_node] : moved) names_[key] = moved_node;
  return Done(IoResult::kOk);
}

IoResult PowerCutFiles::Link(const std::filesystem::path& from, const std::filesystem::path& to) {
  const int node = Find(Key(from));
  if (node < 0) return Fail(errno, IoResult::kAccessDenied);
  if (nodes_[static_cast<std::size_t>(node)].folder) return Fail(EPERM, IoResult::kAccessDenied);
  const std::string target = Key(to);
  if (const int error = ParentError(target); error != 0)
    return Fail(error, IoResult::kAccessDenied);
  if (names_.contains(target)) return Fail(EEXIST, IoResult::kAccessDenied);
  // Both names share one node, so writing or syncing through either serves both.
  names_[target] = node;
  return Done(IoResult::kOk);
}

IoResult PowerCutFiles::Unlink(const std::filesystem::path& path) {
  const std::string key = Key(path);
  const int node = Find(key);
  if (node < 0) return Fail(errno, IoResult::kAccessDenied);
  if (nodes_[static_cast<std::size_t>(node)].folder) return Fail(EISDIR, IoResult::kAccessDenied);
  // Only the current name goes; open descriptors still reach the node, and so does the durable
  // name after a power cut.
  names_.erase(key);
  return Done(IoResult::kOk);
}

IoResult PowerCutFiles::MakeFolder(const std::filesystem::path& path, unsigned mode) {
  const std::string key = Key(path);
  if (names_.contains(key)) return Fail(EEXIST, IoResult::kPathNotFound);
  if (const int error = ParentError(key); error != 0) return Fail(error, IoResult::kPathNotFound);
  // The folder's own name is durable only after its parent is synced; without that, a cut drops
  // everything below it as well.
  names_[key] = NewNode(true, mode);
  return Done(IoResult::kOk);
}

IoResult PowerCutFiles::SyncFolder(const std::filesystem::path& folder) {
  const std::string key = Key(folder);
  const int node = Find(key);
  if (node < 0) return Fail(errno, IoResult::kAccessDenied);
  if (!nodes_[static_cast<std::size_t>(node)].folder) return Fail(ENOTDIR, IoResult::kAccessDenied);
  SyncFolderNames(key);
  return Done(IoResult::kOk);
}

}  // namespace test_support
