// Drawing the text screen into pixels, as an EGA/VGA draws it: every cell's
// glyph from the font block that the block specifier and attribute bit 3
// choose, colours through the palette registers (6-bit rgbRGB), the border
// around the picture, blinking cells and the cursor at their phases. Shared by
// the window front end and the tests that compare pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frontends/palette.h"
#include "platform/textmode.h"

namespace platform::render {

// The ordinary CP866 glyphs (8x14), shown where no program font is loaded.
extern const uint8_t kAdapterFont[256 * 14];

using palette::Rgb;

// An EGA register value rgbRGB: the capital bits give 2/3 of a gun, the small
// bits 1/3.
Rgb EgaColour(uint8_t value);

// The character generator block of a cell with this attribute.
int FontBlockFor(uint8_t blockSpec, uint8_t attr);
// The 14 scan lines the cell shows for `ch` (the adapter's own glyphs when the
// chosen block is block 0 and no font was loaded into it).
const uint8_t* GlyphFor(const VideoState& v, uint8_t ch, uint8_t attr);

struct Options {
  int border = 0;           // pixels of border colour on each side
  bool blinkShown = true;   // phase of blinking cells: true while their text shows
  bool cursorShown = true;  // phase of the cursor
  palette::Scheme scheme = palette::Scheme::Standard;  // the colours of the values
};

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // row by row, 4 bytes a pixel
  Rgb At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
};

// Cell height in pixels: 14 for 350 scan lines, 16 for 400.
int CellHeight(const VideoState& v);
void RenderScreen(const VideoState& v, const Options& opt, Image& out);
// Does the picture depend on the blink phase (blinking cells on screen)?
bool HasBlinkingCells(const VideoState& v);

// Cells from row top, column left to row bottom, column right (inclusive).
struct CellBox {
  int top = 0, left = 0, bottom = -1, right = -1;
  bool empty() const { return bottom < top || right < left; }
};

// Redraws in `out`, a picture RenderScreen made of the same state under other
// phases, only the cells whose look depends on a phase: the cursor's cell
// (`cursorCell`) and the blinking cells (`blinkingCells`). `changed` is the
// smallest box holding every redrawn cell (empty when none was). False, with
// nothing drawn, when `out` does not have the size of this state's picture.
// A blinking cursor costs a window one cell a phase instead of the screen.
bool RenderPhaseCells(const VideoState& v, const Options& opt, bool cursorCell, bool blinkingCells,
                      Image& out, CellBox& changed);
// The pixels (x, y, width, height) that a box of cells covers in the picture.
void CellPixels(const VideoState& v, const Options& opt, const CellBox& box, int& x, int& y, int& w,
                int& h);

bool WritePng(const std::string& path, const Image& img);

// Phases at the adapter's rates (about 60 frames a second): the cursor changes
// every 8 frames, blinking text every 16.
constexpr unsigned kCursorPhaseMs = 133;
constexpr unsigned kBlinkPhaseMs = 267;

}  // namespace platform::render
