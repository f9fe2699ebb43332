// SPDX-License-Identifier: MIT
#pragma once
// A length-prefixed byte string with a declared maximum, the string type of the DOS run time.
// Storing a longer text keeps its first characters; taking characters from beyond the end gives
// the empty text; inserting beyond the end appends; deleting beyond the end does nothing.
// Positions are 1-based, as in the original programs.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace basics {

template <std::size_t Capacity>
class PascalString {
  static_assert(Capacity >= 1 && Capacity <= 255, "a length byte holds at most 255");

 public:
  static constexpr std::size_t kCapacity = Capacity;

  constexpr PascalString() = default;
  constexpr PascalString(std::string_view text) { Assign(text); }  // NOLINT: implicit by design

  constexpr void Assign(std::string_view text) {
    length_ = std::min(text.size(), Capacity);
    std::copy_n(text.begin(), length_, chars_.begin());
  }
  constexpr void Clear() { length_ = 0; }

  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  // The bound is always true; stating it lets the optimiser see that no copy of the text can
  // reach beyond the array.
  constexpr std::string_view view() const { return {chars_.data(), std::min(length_, Capacity)}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT: reads like the text it holds

  // The character at 1-based position `pos`; position must lie within the text.
  constexpr char At(std::size_t pos) const { return chars_[pos - 1]; }
  constexpr char Last() const { return chars_[length_ - 1]; }

  // Appends one character; a full string stays as it is.
  constexpr void Append(char c) {
    if (length_ < Capacity) chars_[length_++] = c;
  }
  constexpr void Append(std::string_view text) {
    for (char c : text) Append(c);
  }
  // Inserts `c` before position `pos`; beyond the end it appends. The last character falls off
  // a full string.
  constexpr void Insert(std::size_t pos, char c) {
    if (pos < 1) pos = 1;
    if (pos > length_) {
      Append(c);
      return;
    }
    const std::size_t kept = std::min(length_ + 1, Capacity);
    for (std::size_t i = kept - 1; i >= pos; --i) chars_[i] = chars_[i - 1];
    chars_[pos - 1] = c;
    length_ = kept;
  }
  // Removes `count` characters from position `pos`; beyond the end nothing happens.
  constexpr void Delete(std::size_t pos, std::size_t count = 1) {
    if (pos < 1 || pos > length_ || count == 0) return;
    const std::size_t removed = std::min(count, length_ - pos + 1);
    std::copy(chars_.begin() + static_cast<std::ptrdiff_t>(pos - 1 + removed),
              chars_.begin() + static_cast<std::ptrdiff_t>(length_),
              chars_.begin() + static_cast<std::ptrdiff_t>(pos - 1));
    length_ -= removed;
  }
  // Characters `pos` .. `pos + count - 1`; what lies beyond the end is not taken.
  constexpr std::string_view Copy(std::size_t pos, std::size_t count) const {
    if (pos < 1 || pos > length_) return {};
    return view().substr(pos - 1, count);
  }
  // Keeps the first `n` characters.
  constexpr void Truncate(std::size_t n) { length_ = std::min(length_, n); }

  friend constexpr bool operator==(const PascalString& a, const PascalString& b) {
    return a.view() == b.view();
  }
  friend constexpr bool operator==(const PascalString& a, std::string_view b) {
    return a.view() == b;
  }

 private:
  std::array<char, Capacity> chars_{};
  std::size_t length_ = 0;
};

}  // namespace basics
