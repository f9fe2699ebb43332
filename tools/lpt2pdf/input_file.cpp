// SPDX-License-Identifier: MIT
#include "tools/lpt2pdf/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "basics/translation.h"
#include "tools/lpt2pdf/output_file.h"

namespace lpt2pdf {

namespace {

// Turns a named file or an already open stream into a fixed range of bytes that can be read
// repeatedly. Open and FromStream refuse what is larger than kMaxInputBytes and settle fd_, start_
// and size_; Read then asks for pieces at explicit offsets inside that range. The two factories
// report a failure through error and an empty optional, Read through the text it returns.
constexpr std::size_t kChunkBytes = 64 * 1024;

std::span<std::uint8_t> AsBytes(char* data, std::size_t size) {
  return {reinterpret_cast<std::uint8_t*>(data), size};
}

std::string TooLarge(const std::string& name) {
  return basics::Fill(basics::Tr("{1}: larger than {2} MB; not a print of the diary"),
                      {name, std::to_string(kMaxInputBytes >> 20)});
}

}  // namespace

std::optional<InputFile> InputFile::Open(const std::filesystem::path& path, std::string& error) {
  InputFile input;
  input.name_ = path.string();
  // Non-blocking, so that a FIFO or a printer device cannot hold the open; refused just below.
  if (basics::PosixFiles().Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0, input.owned_file_) !=
      basics::IoResult::kOk) {
    error = errno == ENOENT ? basics::Fill(basics::Tr("{1}: no such file"), {input.name_})
                            : input.name_ + ": " + std::strerror(errno);
    return std::nullopt;
  }
  input.fd_ = input.owned_file_.fd();
  basics::FileStatus st;
  // Asked of the open descriptor, not of the path, so the answer is about the very file that will
  // be read.
  if (input.owned_file_.Status(st) != basics::IoResult::kOk) {
    error = input.name_ + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // A port linked to a real printer holds nothing to read back.
  if (!st.IsRegular()) {
    error = basics::Fill(basics::Tr("{1}: not a file (a link to a printer?)"), {input.name_});
    return std::nullopt;
  }
  if (st.size > kMaxInputBytes) {
    error = TooLarge(input.name_);
    return std::nullopt;
  }
  // Fixed here: Read stops at this size, so bytes appended later are not seen.
  input.size_ = st.size;
  input.device_ = st.device;
  input.inode_ = st.inode;
  return input;
}

std::optional<InputFile> InputFile::FromStream(int fd, const std::filesystem::path& scratch_folder,
                                               std::string& error) {
  InputFile input;
  input.name_ = basics::Tr("standard input");
  basics::FileStatus st;
  if (basics::PosixFiles().Status(fd, st) != basics::IoResult::kOk) {
    error = input.name_ + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (st.IsRegular()) {
    // A redirected file may already have been read in part. With 1000 bytes and the position at
    // 200, start_ is 200 and size_ 800.
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    input.fd_ = fd;
    input.start_ = at > 0 ? static_cast<std::uint64_t>(at) : 0;
    const auto size = st.size;
    // A position at or past the end gives an empty input; the plain subtraction would wrap around
    // to a huge unsigned number.
    input.size_ = size > input.start_ ? size - input.start_ : 0;
    if (input.size_ > kMaxInputBytes) {
      error = TooLarge(input.name_);
      return std::nullopt;
    }
    return input;
  }
  // A pipe cannot be rewound, and RenderPdf reads its input twice, so the bytes are copied to a
  // file first.
  auto scratch = CreateTempFile(scratch_folder, "lpt2pdf-input", error);
  if (!scratch) return std::nullopt;
  input.scratch_.emplace(std::move(*scratch));
  // With the name gone the data stays reachable through the descriptor, and the system frees it
  // when that is closed.
  input.scratch_->Unlink();
  input.fd_ = input.scratch_->fd();
  std::array<char, kChunkBytes> buffer{};
  for (;;) {
    std::size_t n = 0;
    if (basics::PosixFiles().Read(fd, AsBytes(buffer.data(), buffer.size()), n) !=
        basics::IoResult::kOk) {
      error = input.name_ + ": " + std::strerror(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    // Tested before the write, so the scratch file never grows past the limit; size_ holds what
    // was copied so far.
    if (input.size_ + static_cast<std::uint64_t>(n) > kMaxInputBytes) {
      error = TooLarge(input.name_);
      return std::nullopt;
    }
    if (!WriteAll(input.fd_, buffer.data(), static_cast<std::size_t>(n))) {
      error = input.scratch_->path().string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
    input.size_ += static_cast<std::uint64_t>(n);
  }
  return input;
}

// fd_ is only a number borrowed from owned_file_ or scratch_, so it is copied while its owner
// moves along with it.
InputFile::InputFile(InputFile&& other) noexcept
    : fd_(other.fd_),
      owned_file_(std::move(other.owned_file_)),
      start_(other.start_),
      size_(other.size_),
      device_(other.device_),
      inode_(other.inode_),
      name_(std::move(other.name_)),
      scratch_(std::move(other.scratch_)) {
  // The moved-from object must not go on naming a descriptor that now belongs to this one.
  other.fd_ = -1;
}

std::string InputFile::Read(const std::function<bool(std::string_view)>& chunk) const {
  std::array<char, kChunkBytes> buffer{};
  std::uint64_t done = 0;
  while (done < size_) {
    // The last piece is cut to what is left: 150000 bytes are asked for as 65536, 65536 and 18928.
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size_ - done));
    std::size_t n = 0;
    if (basics::PosixFiles().ReadAt(fd_, start_ + done, AsBytes(buffer.data(), want), n) !=
        basics::IoResult::kOk)
      return name_ + ": " + std::strerror(errno);
    if (n == 0) break;  // cut short meanwhile: what is there is read
    // The view points into buffer, which the next round overwrites, so chunk must copy what it
    // wants to keep. Stopping early is not an error.
    if (!chunk(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) break;
    done += static_cast<std::uint64_t>(n);
  }
  return {};
}

}  // namespace lpt2pdf
