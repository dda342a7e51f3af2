// The colour text display as the programs see it: 80x25 cells of character and
// attribute, the cursor, the video mode with its scan-line select, the user fonts
// in the character generator, the palette registers, the border and blinking.
#pragma once
#include <cstdint>

namespace platform {

struct FontStandIns;  // platform/glyphs.h

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kTextBytes = kRows * kCols * 2;  // 4000
constexpr int kGlyphBytes = 14;                // one glyph: 14 scan lines
constexpr int kFontBytes = 256 * kGlyphBytes;  // 3584
constexpr int kFontBlocks = 4;

struct VideoState {
  uint8_t text[kTextBytes];  // character then attribute, row by row
  uint8_t mode = 3;
  bool select350 = false;  // scan-line select for the next mode set
  int scanLines = 400;     // 350 or 400, fixed at the last mode set
  bool blink = true;       // attribute bit 7: blink (true) or bright background (false)
  uint8_t blockSpec = 0;   // character generator block specifier
  uint8_t palette[16];     // EGA palette registers, 6-bit rgbRGB
  uint8_t border = 0;
  uint8_t cursorRow = 0, cursorCol = 0;
  uint8_t cursorStart = 6, cursorEnd = 7;  // cursor type; start bit 5 hides it
  uint8_t fonts[kFontBlocks][kFontBytes];
  bool fontLoaded[kFontBlocks] = {};               // false: the block shows the adapter's own font
  const FontStandIns* standIns[kFontBlocks] = {};  // how each loaded font shows as text
  uint32_t fontGeneration = 0;                     // changes whenever a font or the palette changes
};

VideoState& Video();
void ResetVideo();  // power-on state: mode 3, 400 lines, adapter font, standard palette

// Direct access to text memory (0-based rows and columns).
inline uint8_t* TextMemory() {
  return Video().text;
}
inline uint8_t& CellChar(int row, int col) {
  return Video().text[(row * kCols + col) * 2];
}
inline uint8_t& CellAttr(int row, int col) {
  return Video().text[(row * kCols + col) * 2 + 1];
}
inline void PutCell(int row, int col, uint8_t ch, uint8_t attr) {
  CellChar(row, col) = ch;
  CellAttr(row, col) = attr;
}

// Video BIOS services.
void SetVideoMode(uint8_t mode);   // clears the screen, adapter font and palette back
void SelectScanLines350(bool on);  // alternate select 12h, BL=30h (AL=1 for 350)
void SetCursorType(uint8_t start, uint8_t end);
void SetCursorPos(int row, int col);
void GetCursorPos(int& row, int& col);
bool CursorShown();  // cursor type start bit 5 clear
// Loads glyphs into a font block; `standIns` tells what its codes look like as text
// (none: the adapter's characters).
void LoadUserFont(int block, const uint8_t* glyphs, int first, int count,
                  const FontStandIns* standIns = nullptr);
void SetBlockSpecifier(uint8_t specifier);
void SetPaletteRegister(int reg, uint8_t value);
void SetBorder(uint8_t value);
void SetBlink(bool on);  // toggle blink/intensity: true = blink

extern const uint8_t kStandardPalette[16];

}  // namespace platform
