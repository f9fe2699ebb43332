// SPDX-License-Identifier: MIT
#pragma once
// The commands of the diary's command loop, as ReadCommand makes them of the keys.

#include <cstdint>

namespace diary {

enum class Command : std::uint8_t {
  // Carried out inside ReadCommand (a line cursor move, the insert mode), or a key without a
  // command (an extended one, or `r`): the loop reads the next key at once.
  kDone,
  // A key of the command keys without a command of its own (Ctrl+R, Ctrl+T, Ctrl+_, `;`, `<`):
  // the header is refreshed and a full day beeps, nothing else.
  kNothing,
  kEdit,         // Enter
  kNextDay,      // End
  kPreviousDay,  // Home
  kDateEntry,    // F1
  kSearch,       // F5
  kSearchWords,  // Shift+F5
  kYearBack,     // Page Up
  kYearForward,  // Page Down
  kTotals,       // F2
  kPrintDay,     // F3
  kPrintMonth,   // Alt+F3
  kEsc,          // the first Esc of Esc Esc
};

}  // namespace diary
