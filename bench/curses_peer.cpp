// SPDX-License-Identifier: MIT
// The plain ncurses program the terminal diary is measured against: for every key it redraws one
// line of 80 characters (a counter in it changes) and refreshes, nothing else. Esc twice ends it.

#include <curses.h>

#include <cstdio>

int main() {
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  long keys = 0;
  int escapes = 0;
  mvaddstr(0, 0, "curses peer: one line redrawn per key");
  refresh();
  for (;;) {
    const int key = getch();
    escapes = key == 27 ? escapes + 1 : 0;
    if (escapes == 2) break;
    ++keys;
    char line[96];
    std::snprintf(line, sizeof line, "%-80.80s", "");
    std::snprintf(line, sizeof line, "key %8ld  %-68s", keys, "the one line this program draws");
    mvaddnstr(5, 0, line, 80);
    refresh();
  }
  endwin();
  return 0;
}
