// SPDX-License-Identifier: MIT
#pragma once
// What the diary program needs of its real console beyond the console operations: the window
// and the terminal both offer it.

#include <functional>
#include <string>
#include <string_view>

#include "console/picture/surface_console.h"

namespace console {

class ProgramConsole : public SurfaceConsole {
 public:
  // True once the screen went away from under the program (a display connection broken, a
  // window destroyed from outside). The waits then throw QuitRequested at once and nothing more
  // is drawn or read.
  virtual bool DisplayLost() const = 0;
  // How it went away, in words for the user; empty while it has not.
  virtual std::string DisplayLoss() const = 0;
  // The program's last word: closes the screen and shows `text` where the user sees it; returns
  // when the user closed it, or at once when nothing can be shown. From then on quit signals
  // end the process as they do by default.
  virtual void ShowMessageBox(const std::string& title, const std::string& text) = 0;
  // Whether the diary's messages must wait until the console has ended: a terminal shows them
  // only once its screen is given back, a window beside its terminal at once.
  virtual bool HoldsMessagesUntilClosed() const { return false; }
  // From now on a failure of the print command (it cannot start, exits with another status, is
  // killed or runs too long) is also given to `listener`, as the line said on standard error
  // with its full reason; the screen shows only what the diary shows for a printer failure.
  virtual void TellPrintFailuresTo(std::function<void(std::string_view line)> listener) = 0;
};

}  // namespace console
