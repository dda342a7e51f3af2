// How a cell's character looks when the screen is shown as text (snapshots, the
// terminal): every code as one printable Unicode character, never a control code.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

enum class GlyphSet { Tutor, Setup, Adapter };

// The stand-in for code `ch`; `secondFont` for cells drawn through the second font.
char32_t GlyphFor(uint8_t ch, GlyphSet set, bool secondFont);
// Which glyph set the screen uses now (from the fonts loaded into the machine).
GlyphSet CurrentGlyphSet();

}  // namespace platform
