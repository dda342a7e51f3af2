#include "platform/frontends/palette.h"

#include <cmath>
#include <utility>

namespace platform::palette {

namespace {

struct Override {
  uint8_t ega;
  Rgb colour;
};

// Paper: the grey panels become white, the dark grey of the windows a light
// grey, the cyan bar yellow, the blue title band pale blue.
constexpr Override kPaper[] = {
    {0x07, {0xFF, 0xFF, 0xFF}},  // light grey
    {0x38, {0xC8, 0xC8, 0xC8}},  // dark grey
    {0x18, {0xFF, 0xE4, 0x5C}},  // dark cyan
    {0x01, {0xD7, 0xE6, 0xFF}},  // blue
};
// Ink: the light text colours become dark ones of the same family, so that
// what differs in colour (typed answers, wrong ones, hints) still differs.
constexpr Override kInk[] = {
    {0x3F, {0x00, 0x00, 0x7A}},  // white: navy
    {0x07, {0x30, 0x30, 0x30}},  // light grey: near black
    {0x04, {0xA0, 0x00, 0x00}},  // red: dark red
    {0x18, {0x00, 0x50, 0x4A}},  // dark cyan: darker
    {0x3B, {0x00, 0x30, 0x4A}},  // light cyan: deep blue-green
    {0x3E, {0x50, 0x3C, 0x00}},  // yellow: dark brown
};

template <size_t N>
Rgb Pick(const Override (&table)[N], uint8_t ega, Scheme scheme) {
  if (scheme == Scheme::HighContrast)
    for (const Override& o : table)
      if (o.ega == (ega & 0x3F)) return o.colour;
  return Adapter(ega);
}

double Channel(uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

Rgb Adapter(uint8_t ega) {
  auto gun = [ega](int strong, int weak) {
    return static_cast<uint8_t>(((ega >> strong) & 1) * 0xAA + ((ega >> weak) & 1) * 0x55);
  };
  return {gun(2, 5), gun(1, 4), gun(0, 3)};
}

Rgb Ink(uint8_t ega, Scheme scheme) {
  return Pick(kInk, ega, scheme);
}
Rgb Paper(uint8_t ega, Scheme scheme) {
  return Pick(kPaper, ega, scheme);
}

double Luminance(Rgb c) {
  return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b);
}

double ContrastRatio(Rgb a, Rgb b) {
  double la = Luminance(a), lb = Luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

}  // namespace platform::palette
