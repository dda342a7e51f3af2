#include "platform/frontends/terminal/curses_api.h"

#include <dlfcn.h>

namespace platform::curses {

#define TUTOR_CURSES_POINTER(name) decltype(&::name) name = nullptr;
TUTOR_CURSES_FUNCTIONS(TUTOR_CURSES_POINTER)
TUTOR_CURSES_DATA(TUTOR_CURSES_POINTER)
#undef TUTOR_CURSES_POINTER

bool Load(std::string& error) {
  static void* library = nullptr;
  static std::string failure;
  if (library) return true;
  if (!failure.empty()) {
    error = failure;
    return false;
  }
  // The run-time package's name; the terminfo functions (setupterm, cbreak,
  // stdscr ...) live in libtinfo, which it depends on, and are found through
  // the same handle.
  void* lib = ::dlopen("libncursesw.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = ::dlerror();
    failure = std::string("ncursesw is not installed (") + (why ? why : "libncursesw.so.6") + ")";
    error = failure;
    return false;
  }
  std::string missing;
#define TUTOR_CURSES_FIND(name)                                    \
  name = reinterpret_cast<decltype(&::name)>(::dlsym(lib, #name)); \
  if (!name) missing += missing.empty() ? #name : ", " #name;
  TUTOR_CURSES_FUNCTIONS(TUTOR_CURSES_FIND)
  TUTOR_CURSES_DATA(TUTOR_CURSES_FIND)
#undef TUTOR_CURSES_FIND
  if (!missing.empty()) {
    failure = "the ncursesw library is too old (it lacks " + missing + ")";
    error = failure;
    ::dlclose(lib);
    return false;
  }
  library = lib;
  return true;
}

}  // namespace platform::curses
