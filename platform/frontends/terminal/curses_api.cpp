#include "platform/frontends/terminal/curses_api.h"

#include "platform/frontends/runtime_library.h"

namespace platform::curses {

#define TUTOR_CURSES_POINTER(name) decltype(&::name) name = nullptr;
TUTOR_CURSES_FUNCTIONS(TUTOR_CURSES_POINTER)
TUTOR_CURSES_DATA(TUTOR_CURSES_POINTER)
#undef TUTOR_CURSES_POINTER

bool Load(std::string& error) {
  // The run-time package's name; the terminfo functions (setupterm, cbreak,
  // stdscr ...) live in libtinfo, which it depends on, and are found through
  // the same handle.
  static RuntimeLibrary library("ncursesw", {"libncursesw.so.6"});
#define TUTOR_CURSES_SLOT(name) {#name, reinterpret_cast<void**>(&name)},
  return library.Load(
      {TUTOR_CURSES_FUNCTIONS(TUTOR_CURSES_SLOT) TUTOR_CURSES_DATA(TUTOR_CURSES_SLOT)}, error);
#undef TUTOR_CURSES_SLOT
}

}  // namespace platform::curses
