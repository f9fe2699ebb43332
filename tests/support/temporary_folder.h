// SPDX-License-Identifier: MIT
#pragma once
// A folder of the test's own: made new and empty for it, and removed with everything in it when
// the object goes, however the test ended. Its name holds the prefix and the running test's
// name, so a folder left by a killed run says whose it was.
//
//   const test_support::TemporaryFolder temp("zefra");
//   WriteBytes(temp.path() / "1990", bytes);

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// GoogleTest's folder for temporary files (TEST_TMPDIR, or /tmp).
std::filesystem::path DefaultTemporaryBase();
// /dev/shm where the machine has it writable, the default folder otherwise: for tests that
// fsync thousands of times, each waiting for a disk.
std::filesystem::path MemoryTemporaryBase();

class TemporaryFolder {
 public:
  // Throws std::system_error when the folder cannot be made (GoogleTest reports the test failed).
  explicit TemporaryFolder(std::string_view prefix,
                           const std::filesystem::path& base = DefaultTemporaryBase());
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The names in `folder`, sorted: a temporary file left behind shows here.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

}  // namespace test_support
