// The window front end (SDL2). Besides the factory of platform/frontend.h it
// offers the tests a look at what the window shows.
#pragma once
#include "platform/frontends/render/render.h"

namespace platform::window {

// Pixels of the picture in the window now, scaled back to the rendered picture's
// size (640 x 350 or 400, plus the border): what the user sees, read back from
// the window. False when no window is open.
bool Screenshot(render::Image& out);

// The window's whole surface as it is now.
bool RawScreenshot(render::Image& out);

// The window and where the picture lies in it (the picture's border included;
// it may overhang the window where the border was narrowed).
struct Shown {
  int windowW = 0, windowH = 0;
  struct {
    int x, y, w, h;
  } picture{0, 0, 0, 0};
  bool fullScreen = false, squarePixels = false, highContrast = false;
};
bool Geometry(Shown& out);

// Pixels of border colour the window shows on each side of the 640-pixel-wide
// picture (at scale 1).
constexpr int kBorder = 8;

}  // namespace platform::window
