#include "platform/frontends/window/sdl_api.h"

#include "platform/frontends/runtime_library.h"

namespace platform::sdl {

#define TUTOR_SDL_POINTER(name) decltype(&::name) name = nullptr;
TUTOR_SDL_FUNCTIONS(TUTOR_SDL_POINTER)
#undef TUTOR_SDL_POINTER

bool Load(std::string& error) {
  // The run-time package's name first; the development link as a fallback.
  static RuntimeLibrary library("SDL2", {"libSDL2-2.0.so.0", "libSDL2.so"});
#define TUTOR_SDL_SLOT(name) {#name, reinterpret_cast<void**>(&name)},
  return library.Load({TUTOR_SDL_FUNCTIONS(TUTOR_SDL_SLOT)}, error);
#undef TUTOR_SDL_SLOT
}

}  // namespace platform::sdl
