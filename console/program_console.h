// SPDX-License-Identifier: MIT
#pragma once
// What the diary program needs of its real console beyond the console operations: the window
// and the terminal both offer it.

#include <string>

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
};

}  // namespace console
