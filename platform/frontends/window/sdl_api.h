// SDL2 loaded at run time, only when a window is asked for: a terminal or
// headless run never maps SDL2 and the sound, X11 and Wayland libraries behind
// it, so it starts at once and stays small. The window front end calls the
// functions listed here through pointers of the same names and types (taken
// from SDL's own declarations, so a change of signature fails to compile).
#pragma once
#include <SDL.h>

#include <string>

// clang-format off
#define TUTOR_SDL_FUNCTIONS(X) \
  X(SDL_Init) \
  X(SDL_InitSubSystem) \
  X(SDL_Quit) \
  X(SDL_QuitSubSystem) \
  X(SDL_GetError) \
  X(SDL_SetHint) \
  X(SDL_GetNumVideoDisplays) \
  X(SDL_GetDisplayUsableBounds) \
  X(SDL_GetWindowDisplayIndex) \
  X(SDL_CreateWindow) \
  X(SDL_DestroyWindow) \
  X(SDL_GetWindowSurface) \
  X(SDL_UpdateWindowSurface) \
  X(SDL_UpdateWindowSurfaceRects) \
  X(SDL_GetWindowSize) \
  X(SDL_SetWindowSize) \
  X(SDL_GetWindowFlags) \
  X(SDL_SetWindowFullscreen) \
  X(SDL_SetWindowPosition) \
  X(SDL_GetWindowBordersSize) \
  X(SDL_SetWindowIcon) \
  X(SDL_StartTextInput) \
  X(SDL_PollEvent) \
  X(SDL_WaitEventTimeout) \
  X(SDL_LockSurface) \
  X(SDL_UnlockSurface) \
  X(SDL_GetRGB) \
  X(SDL_MapRGB) \
  X(SDL_FillRect) \
  X(SDL_FreeSurface) \
  X(SDL_CreateRGBSurfaceWithFormatFrom) \
  X(SDL_OpenAudioDevice) \
  X(SDL_CloseAudioDevice) \
  X(SDL_PauseAudioDevice)
// clang-format on

namespace platform::sdl {

#define TUTOR_SDL_POINTER(name) extern decltype(&::name) name;
TUTOR_SDL_FUNCTIONS(TUTOR_SDL_POINTER)
#undef TUTOR_SDL_POINTER

// Loads SDL2 and finds every function above; once loaded it stays. False,
// with the reason, when the library or one of the functions is not there.
bool Load(std::string& error);

}  // namespace platform::sdl
