// SPDX-License-Identifier: MIT
#pragma once
// A run's arguments as getopt_long takes them, for the tools that run as a function of their
// command line (tests run them more than once in one process).

#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The program's name, then `arguments`, then a null pointer. getopt_long may reorder the
// pointers; the strings they point to stay here as long as this object does.
class ArgumentVector {
 public:
  ArgumentVector(std::string_view program, const std::vector<std::string>& arguments);
  int argc() const { return static_cast<int>(strings_.size()); }
  char** argv() { return pointers_.data(); }
  // What getopt_long's answer `code` (':' a value missing, '?' an unknown option, with ':' first
  // in its short options) says is wrong, right after getopt_long gave it.
  std::string Refusal(int code) const;

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

}  // namespace tools
