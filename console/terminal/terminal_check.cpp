// SPDX-License-Identifier: MIT
#include "console/terminal/terminal_check.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace console {

bool TerminalPlacesCursor(std::string& reason) {
  const char* term = std::getenv("TERM");
  const std::string name = term != nullptr && *term != '\0' ? term : "";
  int error = 0;
  if (name.empty() || setupterm(name.c_str(), STDOUT_FILENO, &error) != OK) {
    reason = name.empty() ? "TERM ist nicht gesetzt"
                          : "das Terminal TERM=" + name + " ist unbekannt (kein terminfo-Eintrag)";
    return false;
  }
  const char* cup = tigetstr(const_cast<char*>("cup"));
  const bool places = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!places) reason = "das Terminal TERM=" + name + " kann den Cursor nicht setzen";
  return places;
}

}  // namespace console
