// SPDX-License-Identifier: MIT
#pragma once
// Whether the terminal named by TERM can show a screen: its terminfo entry must place the cursor.

#include <string>

namespace console {

// False, and `reason` in words for the user, for a TERM that is unset, unknown or cannot place
// the cursor (TERM=dumb).
bool TerminalPlacesCursor(std::string& reason);

}  // namespace console
