// ncursesw loaded at run time, only when the terminal front end starts: a
// headless run, --help and a window never map ncursesw and the terminfo
// library behind it, so they start at once. The terminal front end calls the
// functions listed here through pointers of the same names and types (taken
// from ncurses' own declarations, so a change of signature fails to compile);
// its data (stdscr, cur_term) is reached through pointers to it. The key codes
// (KEY_*) stay the header's constants.
#pragma once
#include <curses.h>
#include <term.h>

#include <string>

// clang-format off
#define TUTOR_CURSES_FUNCTIONS(X) \
  X(setupterm) \
  X(tigetnum) \
  X(tigetstr) \
  X(del_curterm) \
  X(newterm) \
  X(delscreen) \
  X(endwin) \
  X(cbreak) \
  X(noecho) \
  X(nonl) \
  X(intrflush) \
  X(keypad) \
  X(meta) \
  X(set_escdelay) \
  X(def_prog_mode) \
  X(wrefresh) \
  X(wtimeout) \
  X(wget_wch) \
  X(keyname)
#define TUTOR_CURSES_DATA(X) \
  X(stdscr) \
  X(cur_term)
// clang-format on

namespace platform::curses {

#define TUTOR_CURSES_POINTER(name) extern decltype(&::name) name;
TUTOR_CURSES_FUNCTIONS(TUTOR_CURSES_POINTER)
TUTOR_CURSES_DATA(TUTOR_CURSES_POINTER)
#undef TUTOR_CURSES_POINTER

// Loads ncursesw and finds everything above; once loaded it stays. False,
// with the reason, when the library or one of its names is not there.
bool Load(std::string& error);

}  // namespace platform::curses
