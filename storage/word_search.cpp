// SPDX-License-Identifier: MIT
#include "storage/word_search.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace storage {
namespace {

constexpr std::uint8_t kSharpS = 0xE1;

// Each byte's folded form; ß is unfolded separately, being two characters.
std::array<char, 256> MakeFoldTable() {
  std::array<char, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) table[byte] = static_cast<char>(byte);
  for (char c = 'A'; c <= 'Z'; ++c)
    table[static_cast<std::uint8_t>(c)] = static_cast<char>(c - 'A' + 'a');
  // Capital and small letter in code page 437.
  constexpr std::uint8_t kPairs[][2] = {
      {0x8E, 0x84},  // Ä ä
      {0x99, 0x94},  // Ö ö
      {0x9A, 0x81},  // Ü ü
      {0x80, 0x87},  // Ç ç
      {0x90, 0x82},  // É é
      {0x92, 0x91},  // Æ æ
      {0x8F, 0x86},  // Å å
      {0xA5, 0xA4},  // Ñ ñ
  };
  for (const auto& pair : kPairs) table[pair[0]] = static_cast<char>(pair[1]);
  return table;
}

const std::array<char, 256> kFold = MakeFoldTable();

}  // namespace

std::string FoldForSearch(std::string_view cp437) {
  std::string folded;
  folded.reserve(cp437.size());
  for (const char c : cp437) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == kSharpS) {
      folded += "ss";
    } else {
      folded += kFold[byte];
    }
  }
  return folded;
}

std::vector<std::string> SplitWords(std::string_view cp437) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < cp437.size()) {
    const std::size_t begin = cp437.find_first_not_of(' ', at);
    if (begin == std::string_view::npos) break;
    const std::size_t end = std::min(cp437.find(' ', begin), cp437.size());
    words.emplace_back(cp437.substr(begin, end - begin));
    at = end;
  }
  return words;
}

WordSearch::WordSearch(const std::vector<std::string>& words) {
  for (const auto& word : words) folded_.push_back(FoldForSearch(word));
}

bool WordSearch::Matches(std::string_view text) const {
  // A Text has at most 69 characters, so its folded form fits here twice over.
  std::array<char, 2 * 70> folded;
  std::size_t size = 0;
  for (const char c : text.substr(0, 69)) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == kSharpS) {
      folded[size++] = 's';
      folded[size++] = 's';
    } else {
      folded[size++] = kFold[byte];
    }
  }
  const std::string_view haystack(folded.data(), size);
  return std::all_of(folded_.begin(), folded_.end(), [&](const std::string& word) {
    return haystack.find(word) != std::string_view::npos;
  });
}

}  // namespace storage
