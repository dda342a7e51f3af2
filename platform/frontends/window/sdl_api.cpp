#include "platform/frontends/window/sdl_api.h"

#include <dlfcn.h>

namespace platform::sdl {

#define TUTOR_SDL_POINTER(name) decltype(&::name) name = nullptr;
TUTOR_SDL_FUNCTIONS(TUTOR_SDL_POINTER)
#undef TUTOR_SDL_POINTER

bool Load(std::string& error) {
  static void* library = nullptr;
  static std::string failure;
  if (library) return true;
  if (!failure.empty()) {
    error = failure;
    return false;
  }
  // The run-time package's name first; the development link as a fallback.
  void* lib = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) lib = ::dlopen("libSDL2.so", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = ::dlerror();
    failure = std::string("SDL2 is not installed (") + (why ? why : "libSDL2-2.0.so.0") + ")";
    error = failure;
    return false;
  }
  std::string missing;
#define TUTOR_SDL_FIND(name)                                       \
  name = reinterpret_cast<decltype(&::name)>(::dlsym(lib, #name)); \
  if (!name) missing += missing.empty() ? #name : ", " #name;
  TUTOR_SDL_FUNCTIONS(TUTOR_SDL_FIND)
#undef TUTOR_SDL_FIND
  if (!missing.empty()) {
    failure = "the SDL2 library is too old (it lacks " + missing + ")";
    error = failure;
    ::dlclose(lib);
    return false;
  }
  library = lib;
  return true;
}

}  // namespace platform::sdl
