// SPDX-License-Identifier: MIT
#pragma once
// What the diary must tell a user who never reads standard error (one started from a menu): a
// box over the screen that the user closes. The screen of the diary is as it was afterwards.

#include <string_view>

namespace console {

class Notice {
 public:
  virtual ~Notice() = default;

  // Shows `title` and `text` (UTF-8; '\n' begins a new line, long lines are wrapped) and
  // returns once the user has closed the box; the diary's screen and the keys typed before it
  // are as they were. A quit request meanwhile closes the box and throws QuitRequested.
  // Called by the diary once per start, after the title, when the journal or the rescue file
  // took lines.
  virtual void ShowNotice(std::string_view title, std::string_view text) = 0;
};

}  // namespace console
