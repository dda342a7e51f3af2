// How a cell's character looks when the screen is shown as text (snapshots, the
// terminal): every code as one printable Unicode character one column wide,
// never a control code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/textmode.h"

namespace platform {

// What a program says about the codes of a font it loads, for showing the screen
// as text: the character that stands in for each code, or kFromPicture where
// the glyph is a piece of a picture (the block character nearest to its bitmap
// stands in then); `lined` when the font draws a line under its text, which the
// cells of its non-picture codes then show where the glyph has one.
inline constexpr char32_t kFromPicture = 0;
//
// Where characters alone cannot show a picture legibly, the table also says
// what the picture shows: `captions` are runs of picture codes along a row that
// spell words (a text display shows the words instead, centred in the run), and
// `bigDigits` are the left codes of two-cell big digits with their value (a text
// display may draw them three rows tall in block characters where the rows
// above and below are blank).
struct PictureCaption {
  std::vector<uint8_t> codes;  // the run's codes, left to right
  std::string text;            // UTF-8, at most as many characters as codes
};
struct BigDigit {
  uint8_t leftCode;
  int value;  // 0 to 9
};
// A two-cell big letter or digit (left code, left + 1 the right one): a text
// display shows a row of them as plain text, one character each, blanks
// between them closed up to one.
struct BigGlyph {
  uint8_t leftCode;
  char32_t ch;
};
struct FontStandIns {
  char32_t glyph[256] = {};
  bool lined = false;
  std::vector<PictureCaption> captions;
  std::vector<BigDigit> bigDigits;
  std::vector<BigGlyph> bigGlyphs;
};

// The table of the font that draws cells with attribute `attr`; nullptr while
// the block shows the adapter's own font.
const FontStandIns* StandInsFor(uint8_t attr);

// The stand-in of code `ch` in a cell with attribute `attr`: from the table of
// the font that the cell's block holds, the adapter's own where no font was loaded.
char32_t GlyphFor(uint8_t ch, uint8_t attr);
// Whether that cell shows a line under its character.
bool GlyphUnderlined(uint8_t ch, uint8_t attr);
// The font block a cell with this attribute is drawn from (attribute bit 3 and
// the block specifier).
int CellFontBlock(uint8_t attr);
// The adapter's own picture of code `ch` as a printable character.
char32_t AdapterGlyph(uint8_t ch);
// A table a program will load, made known before its front end starts so that a
// display can check its characters (StandInGlyphs); LoadUserFont announces too.
void AnnounceStandIns(const FontStandIns& table);

// The block, quadrant, sextant, eighth or shade character whose picture is
// nearest to an 8x14 glyph bitmap (byte k = scan line k, bit 7 leftmost).
char32_t ShapeGlyph(const uint8_t* bitmap, bool sextants);
// Pictures use sextants (2x3 pieces) unless the display lacks them.
void UseSextants(bool on);

// Every character other than printable ASCII that the adapter, the picture pieces
// and the announced tables can give, so that a display can check that each is
// one column wide.
std::vector<char32_t> StandInGlyphs();
// A plainer character for `u` (light lines for heavy ones, ASCII at the end);
// `u` itself when there is nothing plainer.
char32_t PlainerGlyph(char32_t u);

}  // namespace platform
