#include "platform/textmode.h"

#include <cstring>

#include "platform/glyphs.h"

namespace platform {

const uint8_t kStandardPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                      0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

namespace {
VideoState video;

void ClearText() {
  for (int i = 0; i < kRows * kCols; ++i) {
    video.text[i * 2] = 0x20;
    video.text[i * 2 + 1] = 0x07;
  }
}
}  // namespace

VideoState& Video() {
  return video;
}

void ResetVideo() {
  video.select350 = false;
  SetVideoMode(3);
}

void SetVideoMode(uint8_t mode) {
  video.mode = mode;
  video.scanLines = video.select350 ? 350 : 400;
  ClearText();
  video.cursorRow = video.cursorCol = 0;
  video.cursorStart = 6;
  video.cursorEnd = 7;
  for (bool& loaded : video.fontLoaded) loaded = false;
  for (const FontStandIns*& table : video.standIns) table = nullptr;
  std::memset(video.fonts, 0, sizeof video.fonts);
  video.blockSpec = 0;
  std::memcpy(video.palette, kStandardPalette, sizeof video.palette);
  video.border = 0;
  video.blink = true;
  ++video.fontGeneration;
}

void SelectScanLines350(bool on) {
  video.select350 = on;
}

void SetCursorType(uint8_t start, uint8_t end) {
  video.cursorStart = start;
  video.cursorEnd = end;
}

void SetCursorPos(int row, int col) {
  video.cursorRow = static_cast<uint8_t>(row);
  video.cursorCol = static_cast<uint8_t>(col);
}

void GetCursorPos(int& row, int& col) {
  row = video.cursorRow;
  col = video.cursorCol;
}

bool CursorShown() {
  return (video.cursorStart & 0x20) == 0;
}

void LoadUserFont(int block, const uint8_t* glyphs, int first, int count,
                  const FontStandIns* standIns) {
  if (block < 0 || block >= kFontBlocks || first < 0 || count <= 0) return;
  if (first + count > 256) count = 256 - first;
  std::memcpy(video.fonts[block] + first * kGlyphBytes, glyphs,
              static_cast<size_t>(count) * kGlyphBytes);
  video.fontLoaded[block] = true;
  video.standIns[block] = standIns;
  if (standIns) AnnounceStandIns(*standIns);
  ++video.fontGeneration;
}

void SetBlockSpecifier(uint8_t specifier) {
  video.blockSpec = specifier;
  ++video.fontGeneration;
}

void SetPaletteRegister(int reg, uint8_t value) {
  if (reg < 0 || reg > 15) return;
  video.palette[reg] = value & 0x3F;
  ++video.fontGeneration;
}

void SetBorder(uint8_t value) {
  video.border = value & 0x3F;
  ++video.fontGeneration;
}

void SetBlink(bool on) {
  video.blink = on;
  ++video.fontGeneration;
}

}  // namespace platform
