// How a cell's character looks when the screen is shown as text (snapshots, the
// terminal): every code as one printable Unicode character one column wide,
// never a control code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Tutor: main font (block 0) and second font (bit 3). Setup: the setup
// programs' font. Adapter: the adapter's own font. Title: tutor's title screen,
// where the second font sits in block 0 and draws every cell.
enum class GlyphSet { Tutor, Setup, Adapter, Title };

// The stand-in for code `ch`; `secondFont` for cells drawn through the second font.
char32_t GlyphFor(uint8_t ch, GlyphSet set, bool secondFont);
// Whether that cell shows a line under its character (the second font's text).
bool GlyphUnderlined(uint8_t ch, GlyphSet set, bool secondFont);
// Which glyph set the screen uses now (from the fonts loaded into the machine).
GlyphSet CurrentGlyphSet();
// Is a cell with this attribute drawn through the second font in this set?
bool CellInSecondFont(uint8_t attr, GlyphSet set);

// The block, quadrant, sextant, eighth or shade character whose picture is
// nearest to an 8x14 glyph bitmap (byte k = scan line k, bit 7 leftmost).
char32_t ShapeGlyph(const uint8_t* bitmap, bool sextants);
// Pictures use sextants (2x3 pieces) unless the display lacks them.
void UseSextants(bool on);
bool UsingSextants();

// Every character other than printable ASCII that the table can give, so that a
// display can check that each is one column wide.
std::vector<char32_t> StandInGlyphs();
// A plainer character for `u` (light lines for heavy ones, ASCII at the end);
// `u` itself when there is nothing plainer.
char32_t PlainerGlyph(char32_t u);

}  // namespace platform
