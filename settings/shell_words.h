// SPDX-License-Identifier: MIT
#pragma once
// A command line split into words the way a POSIX shell splits one, without running a shell and
// without any expansion: blanks (spaces, tabs) separate words; single quotes keep everything up
// to the next single quote; double quotes keep everything, except that a backslash before $, `,
// " or \ stands for that character; outside quotes a backslash keeps the next character; an
// unquoted # at the start of a word begins a comment. $, `, *, ~ and the rest stay as they are.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// The words, or nothing when a quote is left open or the text ends in a backslash; `problem` then
// says which.
std::optional<std::vector<std::string>> SplitShellWords(std::string_view text,
                                                        std::string* problem = nullptr);

}  // namespace settings
