// SPDX-License-Identifier: MIT
#include "settings/shell_words.h"

#include "basics/translation.h"

namespace settings {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The characters a backslash escapes inside double quotes.
bool EscapableInDoubleQuotes(char c) {
  return c == '$' || c == '`' || c == '"' || c == '\\';
}

std::optional<std::vector<std::string>> Fail(std::string* problem, const char* what) {
  if (problem != nullptr) *problem = what;
  return std::nullopt;
}

}  // namespace

// One pass over the text, in which quoted and bare pieces without a blank between them join into
// one word: `a'b c'"d"` gives the single word `ab cd`.
std::optional<std::vector<std::string>> SplitShellWords(std::string_view text,
                                                        std::string* problem) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;  // also true for a word made only of quotes: "" is an empty word
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (IsBlank(c)) {
      if (in_word) words.push_back(std::move(word));
      // A moved-from string has unspecified contents, so it is emptied before the next word
      // starts.
      word.clear();
      in_word = false;
      ++i;
    } else if (c == '#' && !in_word) {
      // Inside a word, as in `a#b`, the # falls through to the last branch and is kept.
      break;
    } else if (c == '\\') {
      if (i + 1 == text.size()) return Fail(problem, basics::Tr("a backslash at the end"));
      word += text[i + 1];
      in_word = true;
      i += 2;
    } else if (c == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      if (end == std::string_view::npos)
        return Fail(problem, basics::Tr("a single quote is not closed"));
      word.append(text.substr(i + 1, end - i - 1));
      in_word = true;
      i = end + 1;
    } else if (c == '"') {
      in_word = true;
      for (++i;; ++i) {
        if (i == text.size()) return Fail(problem, basics::Tr("a double quote is not closed"));
        if (text[i] == '"') break;
        // Steps over the backslash so that the next line adds the escaped character. Before any
        // other character the backslash stays: `"\$\n"` gives `$\n`.
        if (text[i] == '\\' && i + 1 < text.size() && EscapableInDoubleQuotes(text[i + 1])) ++i;
        word += text[i];
      }
      ++i;
    } else {
      word += c;
      in_word = true;
      ++i;
    }
  }
  // The last word has no blank after it to end it.
  if (in_word) words.push_back(std::move(word));
  return words;
}

}  // namespace settings
