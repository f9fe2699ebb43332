// SPDX-License-Identifier: MIT
#include "tools/common/argument_vector.h"

#include <getopt.h>

#include "basics/translation.h"

namespace tools {

ArgumentVector::ArgumentVector(std::string_view program,
                               const std::vector<std::string>& arguments) {
  strings_.emplace_back(program);
  strings_.insert(strings_.end(), arguments.begin(), arguments.end());
  for (std::string& argument : strings_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
}

std::string ArgumentVector::Refusal(int code) const {
  // getopt_long may have moved the pointers: the one before optind is what it looked at.
  const std::string given = optind >= 1 && optind <= argc() ? pointers_[optind - 1] : "";
  if (code == ':') return basics::Fill(basics::Tr("option '{1}' takes a value"), {given});
  // getopt names an unknown short option in optopt; a long one only by its place.
  if (optopt != 0 && optopt < 256) {
    return basics::Fill(basics::Tr("unknown option '{1}'"),
                        {std::string("-") + static_cast<char>(optopt)});
  }
  return basics::Fill(basics::Tr("unknown option '{1}'"), {given});
}

}  // namespace tools
