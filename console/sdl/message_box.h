// SPDX-License-Identifier: MIT
#pragma once
// SDL's message box, shown so that it never outlives the program that shows it.

#include <sys/types.h>

#include <string>

namespace console {

// Shows a warning box with one button and returns when it is closed. SDL draws the box in a
// process of its own; here that happens in a child process group that ends with this program,
// however this program ends (even by SIGKILL), and that holds none of its standard streams, so
// `diarix | cat` ends with the diary. The box's text is UTF-8 and shows whole in every locale.
// Call it with SDL's video subsystem down.
void ShowMessageBoxTiedToProgram(const std::string& title, const std::string& text);

// The same box while the program goes on with its window: shown at once by a child process tied
// to the program as above, which leaves the program's descriptors (its window system connection
// among them) alone. The box goes away with this object if it is still open.
class MessageBoxBesideProgram {
 public:
  MessageBoxBesideProgram(const std::string& title, const std::string& text);
  ~MessageBoxBesideProgram();
  MessageBoxBesideProgram(const MessageBoxBesideProgram&) = delete;
  MessageBoxBesideProgram& operator=(const MessageBoxBesideProgram&) = delete;

  // Readable (it hangs up) once the box is closed; -1 when none could be shown.
  int ClosedFd() const { return closed_fd_; }
  // The user closed the box, or none could be shown.
  bool Closed();

 private:
  pid_t child_ = -1;
  int closed_fd_ = -1;
};

}  // namespace console
