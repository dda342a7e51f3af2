// Where the picture goes in the window: the 640-pixel-wide text picture in its
// border, shown in the original display's 4:3 shape or with square pixels, at
// a whole-number scale where one fits and otherwise at the largest scale that
// keeps the shape, each window pixel taking the nearest picture pixel (sharp,
// never smoothed). What lies beyond the picture is border colour, so the
// border is narrowed, down to nothing, before the scale is lowered.
#pragma once

namespace platform::window {

struct Placement {
  int x = 0, y = 0, w = 0, h = 0;  // the whole picture (border too) in window pixels; may overhang
  bool whole = false;              // a whole-number scale across
  double scale = 1;                // window pixels per picture pixel across
};

// A whole-number scale n is taken when it is at least this share of the
// largest scale that fits (a tenth of the size is worth even pixels).
constexpr double kWholeScaleShare = 0.9;

// The picture is `picW` x `picH` pixels with `border` of them on each side;
// `square`: square pixels, else the inside is shown at 4:3.
Placement Fit(int areaW, int areaH, int picW, int picH, int border, bool square);

// The window to open in an area of `areaW` x `areaH` (the desktop's usable
// area less the window's frame): the picture at the scale Fit gives there,
// with as much of its border as there is room for.
void OpeningSize(int areaW, int areaH, int picW, int picH, int border, bool square, int& w, int& h);

// The picture pixel a window pixel shows (along one axis), and back: the first
// window pixel that shows picture pixel `p` or a later one.
inline int PictureAt(int windowOffset, int picSize, int placedSize) {
  return static_cast<int>(static_cast<long long>(windowOffset) * picSize / placedSize);
}
inline int FirstWindowPixel(int p, int picSize, int placedSize) {
  return static_cast<int>((static_cast<long long>(p) * placedSize + picSize - 1) / picSize);
}

}  // namespace platform::window
