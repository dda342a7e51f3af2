#include "platform/frontends/window/layout.h"

#include <algorithm>
#include <cmath>

namespace platform::window {

namespace {

// The inside's height as shown, for its width: 3/4 of it in the 4:3 shape.
double ShownInsideHeight(int insideW, int insideH, bool square) {
  return square ? insideH : insideW * 3.0 / 4.0;
}

Placement PlaceAt(int areaW, int areaH, int picW, int picH, int border, bool square, double f,
                  bool whole) {
  const int insideW = picW - 2 * border, insideH = picH - 2 * border;
  const double fy = f * ShownInsideHeight(insideW, insideH, square) / insideH;
  Placement p;
  p.scale = f;
  p.whole = whole;
  p.w = static_cast<int>(std::lround(picW * f));
  p.h = static_cast<int>(std::lround(picH * fy));
  p.x = (areaW - p.w) / 2;
  p.y = (areaH - p.h) / 2;
  return p;
}

double LargestScale(int areaW, int areaH, int picW, int picH, int border, bool square) {
  const int insideW = picW - 2 * border, insideH = picH - 2 * border;
  return std::min(static_cast<double>(areaW) / insideW,
                  areaH / ShownInsideHeight(insideW, insideH, square));
}

}  // namespace

Placement Fit(int areaW, int areaH, int picW, int picH, int border, bool square) {
  if (areaW <= 0 || areaH <= 0 || picW <= 2 * border || picH <= 2 * border) return {};
  const double largest = LargestScale(areaW, areaH, picW, picH, border, square);
  const double n = std::floor(largest);
  if (n >= 1 && n >= kWholeScaleShare * largest)
    return PlaceAt(areaW, areaH, picW, picH, border, square, n, true);
  return PlaceAt(areaW, areaH, picW, picH, border, square, largest, false);
}

void OpeningSize(int areaW, int areaH, int picW, int picH, int border, bool square, int& w,
                 int& h) {
  const int insideW = picW - 2 * border, insideH = picH - 2 * border;
  const Placement p = Fit(areaW, areaH, picW, picH, border, square);
  const double fy = p.scale * ShownInsideHeight(insideW, insideH, square) / insideH;
  // The border as wide as there is room for, down to none.
  w = std::max(std::min(areaW, p.w), static_cast<int>(std::lround(insideW * p.scale)));
  h = std::max(std::min(areaH, p.h), static_cast<int>(std::lround(insideH * fy)));
}

}  // namespace platform::window
