// SPDX-License-Identifier: MIT
#pragma once
// The PC's 80 x 25 text screen: zefra's dialogue, and what the diary writes there once its
// graphics are closed.

#include <string_view>

namespace console {

// Text screen colours that zefra uses.
inline constexpr int kTextBlack = 0;
inline constexpr int kTextCyan = 3;
inline constexpr int kTextLightGrey = 7;

class TextScreen {
 public:
  virtual ~TextScreen() = default;

  // Blank, cursor at column 1, row 1; zefra calls it before it asks its questions.
  virtual void ClearText() = 0;
  // 1-based; a position outside the screen, such as (0, 0), leaves the cursor where it is.
  // zefra places its questions and answers with it.
  virtual void MoveTextCursor(int column, int row) = 0;
  // Code page 437 bytes from the cursor in the current text colour: zefra's texts and echoed
  // keys, the diary's last message.
  virtual void WriteText(std::string_view bytes) = 0;
  // Moves the cursor to column 1 of the next row.
  virtual void WriteLineEnd() = 0;
  // The colour of later WriteText output (kTextBlack, kTextCyan, kTextLightGrey); zefra shows
  // its prompts and the keys typed in different colours.
  virtual void SetTextColor(int colour) = 0;
};

}  // namespace console
