// SPDX-License-Identifier: MIT
#pragma once
// The first bytes of an open regular file, mapped read-only into memory: a reader of whole year
// files takes them where the kernel keeps them, without copying them first. A file cut short by
// another program while it is mapped does not end the process: the pages beyond the cut read as
// zeros and Cut() tells, so the reader can read the file again the ordinary way.

#include <cstddef>
#include <cstdint>
#include <span>

namespace storage {

class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() { Unmap(); }

  // Maps the first `size` bytes of `fd` (a regular file at least that long when it is called);
  // false when the system does not map it, and for 0 bytes, which no mapping holds.
  bool Map(int fd, std::size_t size);
  // The bytes mapped; empty when none are.
  std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }
  // Whether a page of the mapping lay beyond the file's end when it was read: the file was cut
  // while mapped, and the bytes read may hold zeros that the file never had.
  bool Cut() const;
  void Unmap();

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace storage
