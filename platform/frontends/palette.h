// The colours a front end shows for the machine's 6-bit EGA colour values
// (rgbRGB). The standard scheme is the adapter's own; the high-contrast scheme
// (for projectors in bright classrooms) gives the text colours the programs use
// dark ink on light paper, each at least 4.5 : 1 against every paper it is used
// on. Ink (the glyph) and paper (the cell's background and the border) are
// chosen separately, so that one colour value may be dark as ink and light as
// paper; values the programs do not use for text keep their adapter colour.
#pragma once
#include <cstdint>

namespace platform::palette {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

enum class Scheme { Standard, HighContrast };

// The adapter's colour: each capital bit gives 2/3 of its gun, each small bit 1/3.
Rgb Adapter(uint8_t ega);
Rgb Ink(uint8_t ega, Scheme scheme);
Rgb Paper(uint8_t ega, Scheme scheme);

// WCAG 2 relative luminance and contrast ratio (1 to 21).
double Luminance(Rgb c);
double ContrastRatio(Rgb a, Rgb b);

}  // namespace platform::palette
