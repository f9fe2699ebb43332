// SPDX-License-Identifier: MIT
#include "console/terminal/terminal_check.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

#include "basics/translation.h"

namespace console {

// Looks TERM up in terminfo, without starting a curses screen, and tells whether its entry can
// address the cursor. When it returns false, `reason` holds the message; on true `reason` is left
// untouched.
bool TerminalPlacesCursor(std::string& reason) {
  const char* term = std::getenv("TERM");
  const std::string name = term != nullptr && *term != '\0' ? term : "";
  int error = 0;
  // Given a place for the error code, setupterm returns ERR instead of ending the program.
  if (name.empty() || setupterm(name.c_str(), STDOUT_FILENO, &error) != OK) {
    reason = name.empty() ? std::string(basics::Tr("TERM is not set"))
                          : basics::Fill(basics::Tr("the terminal TERM={1} is unknown "
                                                    "(no terminfo entry)"),
                                         {name});
    return false;
  }
  const char* cup = tigetstr(const_cast<char*>("cup"));
  // Decided before del_curterm frees the entry that `cup` came from.
  const bool places = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!places)
    reason = basics::Fill(basics::Tr("the terminal TERM={1} cannot place the cursor"), {name});
  return places;
}

}  // namespace console
