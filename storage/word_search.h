// SPDX-License-Identifier: MIT
#pragma once
// Finding words in the lines of the year files, as diarix-find and the diary's search across
// the years both do: a line matches when its Text holds every word, letters compared without
// their case. All text is code page 437, as the year files store it.

#include <string>
#include <string_view>
#include <vector>

namespace storage {

// `cp437` as the search compares it: capitals in small letters (A to Z, Ä Ö Ü, and Ç É Æ Å Ñ,
// the other capitals the code page has a small letter for), and ß as "ss", so that ß and ss
// find each other.
std::string FoldForSearch(std::string_view cp437);

// Words typed in one piece (the diary's prompt): the pieces between blanks.
std::vector<std::string> SplitWords(std::string_view cp437);

class WordSearch {
 public:
  WordSearch() = default;
  // Each word as given, blanks inside it included (diarix-find takes one word an argument); an
  // empty word is in every text.
  explicit WordSearch(const std::vector<std::string>& words);

  bool empty() const { return folded_.empty(); }
  // Whether `text` holds every word, each anywhere and in any order.
  bool Matches(std::string_view text) const;

 private:
  std::vector<std::string> folded_;
};

}  // namespace storage
