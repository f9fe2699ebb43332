// SPDX-License-Identifier: MIT
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace test_support {

namespace fs = std::filesystem;

// Picks a base folder, makes one uniquely named folder in it for the running test, and lists a
// folder's names for leftover checks. The constructor stores the path only once the folder exists
// on disk, so the destructor has a real one to remove.
fs::path DefaultTemporaryBase() {
  return ::testing::TempDir();
}

fs::path MemoryTemporaryBase() {
  const fs::path shm = "/dev/shm";
  std::error_code error;
  if (fs::is_directory(shm, error) && ::access(shm.c_str(), W_OK | X_OK) == 0) return shm;
  return DefaultTemporaryBase();
}

TemporaryFolder::TemporaryFolder(std::string_view prefix, const fs::path& base) {
  std::string name(prefix);
  if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
    // A parameterised test's name holds a '/'.
    std::string test_name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(test_name.begin(), test_name.end(), '/', '-');
    name += "-" + test_name;
  }
  std::string pattern = (base / (name + "-XXXXXX")).string();
  // mkdtemp replaces the six X's inside `pattern` itself, so the string holds the real name
  // afterwards.
  if (!::mkdtemp(pattern.data())) {
    throw std::system_error(errno, std::generic_category(), "cannot make a folder like " + pattern);
  }
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code error;
  // The error_code overload reports a failed removal without throwing, as a destructor must not
  // throw.
  fs::remove_all(path_, error);
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_support
