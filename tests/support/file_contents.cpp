// SPDX-License-Identifier: MIT
#include "tests/support/file_contents.h"

#include <fstream>

namespace test_support {
namespace {

// Reads the file in one piece: the reliability tests read YearFiles thousands of times.
template <typename Bytes>
Bytes ReadAll(const std::filesystem::path& path) {
  // Opened at its end, so that tellg gives the size at once.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  // Covers an empty file as well as the -1 that tellg returns on failure, which must not become a
  // huge unsigned size.
  if (size <= 0) return {};
  Bytes bytes(static_cast<std::size_t>(size), 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Cut to what was really read, so a file that shrank after its size was taken leaves no zeros at
  // the end.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  return ReadAll<std::vector<std::uint8_t>>(path);
}

std::string ReadText(const std::filesystem::path& path) {
  return ReadAll<std::string>(path);
}

void WriteText(const std::filesystem::path& path, std::string_view bytes) {
  // Truncating drops the old contents, so a shorter text leaves no tail of a longer one.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  WriteText(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

}  // namespace test_support
