// Turns the machine's screen (text memory, fonts, palette, blink, cursor) into
// the bytes that bring a terminal up to date: only the cells that changed, and
// only printable characters from the glyph table, so no byte of text memory
// ever reaches the terminal as a control code.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frontends/palette.h"
#include "platform/glyphs.h"
#include "platform/textmode.h"

namespace platform::terminal {

enum class ColorMode { Ansi16, Xterm256, TrueColor };

// Picks the mode from the environment (COLORTERM) and the terminal's colour count.
ColorMode ChooseColorMode(const char* colorterm, int terminfoColors);

// 24-bit colour of a 6-bit EGA palette value (rgbRGB: bit 0-2 primary blue,
// green, red; bits 3-5 the secondary, a third as bright).
uint32_t EgaToRgb(uint8_t ega);
int NearestXterm256(uint8_t ega);  // among the cube and the grey ramp (16-255)
int NearestXterm256Rgb(uint32_t rgb);
int NearestAnsi16(uint8_t ega);

struct ShownCell {
  char32_t ch = U' ';
  uint8_t fg = 0x07, bg = 0;  // EGA colour values
  bool underline = false, blink = false;
  bool operator==(const ShownCell&) const = default;
};

// What the machine shows at (row, col) now.
ShownCell CellAsShown(int row, int col);

class Painter {
 public:
  explicit Painter(ColorMode mode) : mode_(mode) {}

  // The terminal's size; anything but the last one redraws everything.
  void SetTerminalSize(int rows, int cols);
  // The terminal's content is unknown (start, resume, resize): redraw all.
  void Invalidate() { valid_ = false; }
  // Characters the display cannot show one column wide, each with a stand-in.
  void SetReplacement(char32_t from, char32_t to);
  // The colours of the values (standard or high contrast); redraws all.
  void SetScheme(palette::Scheme scheme) {
    scheme_ = scheme;
    valid_ = false;
    xterm256_ = {};
  }
  // Whether the terminal takes the cursor-shape sequence (DECSCUSR).
  void SetCursorShapes(bool on) { cursorShapes_ = on; }

  // Appends to `out` what brings the terminal up to the machine's screen.
  void Paint(std::string& out);
  // Bytes that give the terminal its ordinary attributes, cursor and shape back.
  std::string ResetSequence() const;

  bool TooSmall() const { return rows_ < kRows || cols_ < kCols; }
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

 private:
  void PaintNotice(std::string& out);
  void MoveTo(std::string& out, int row, int col);  // terminal row/col, 0-based
  void SetStyle(std::string& out, const ShownCell& c);
  void AppendColor(std::string& out, uint8_t ega, bool background);
  uint32_t SchemeRgb(uint8_t ega, bool background) const;
  int Xterm256Of(uint8_t ega, bool background);
  void PutChar(std::string& out, char32_t ch);
  char32_t Printable(char32_t ch) const;

  ColorMode mode_;
  palette::Scheme scheme_ = palette::Scheme::Standard;
  int rows_ = kRows, cols_ = kCols;
  int top_ = 0, left_ = 0;  // where the 80x25 screen sits in the terminal
  bool valid_ = false;      // shown_ matches the terminal
  bool noticeShown_ = false;
  ShownCell shown_[kRows][kCols];
  // The terminal's pen and cursor as last set; -1 when unknown.
  bool styleKnown_ = false;
  ShownCell style_;
  int curRow_ = -1, curCol_ = -1;
  int cursorVisible_ = -1;  // -1 unknown, 0 hidden, 1 shown
  int cursorShape_ = -1;
  bool cursorShapes_ = false;
  std::vector<std::pair<char32_t, char32_t>> replace_;
  // The nearest 256-colour index (16-255) of each colour value as ink and as
  // paper under the scheme, found once (0 until then).
  std::array<std::array<uint8_t, 64>, 2> xterm256_{};
};

}  // namespace platform::terminal
