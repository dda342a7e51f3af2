// A small program for the terminal front end's end-to-end test: it draws known
// cells (every control byte, Cyrillic, box drawing, all colours, both fonts)
// and shows each key it reads as scan code, ASCII byte and shift flags.
//   P  the tutor's palette and two fonts      T  the title-screen state
//   B  a bell     X  a fatal stop with a message on the screen     Q  quit
//   K  a crash (SIGSEGV)     C  a visible underline cursor
// With PROBE_OWN_USR2 in the environment the probe has a SIGUSR2 handler of its
// own, as a program or library may, which leaves a file "usr2-seen" behind.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/bioskey.h"
#include "platform/program.h"
#include "platform/speaker.h"
#include "platform/textmode.h"
#include "screen/font_stand_ins.h"

using namespace platform;

namespace {
void Text(int row, int col, const char* s, uint8_t attr) {
  for (; *s && col < kCols; ++s, ++col) PutCell(row, col, static_cast<uint8_t>(*s), attr);
}

// A second font: underlined text codes, and picture pieces for the Latin
// small letters (full, upper half, checkerboard, left half, ...).
void MakeFonts(uint8_t* main, uint8_t* second) {
  std::memset(main, 0, 256 * kGlyphBytes);
  std::memset(second, 0, 256 * kGlyphBytes);
  for (int c = 0; c < 256; ++c) {
    uint8_t* g = second + c * kGlyphBytes;
    const bool text =
        (c >= 0x20 && c <= 0x40) || (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xF1);
    if (text) {
      for (int y = 3; y < 10; ++y) g[y] = c == 0x20 ? 0 : 0x66;
      g[12] = 0xFF;
      main[c * kGlyphBytes + 5] = 0x3C;
    }
  }
  auto piece = [&](char c, auto rowBits) {
    uint8_t* g = second + static_cast<uint8_t>(c) * kGlyphBytes;
    for (int y = 0; y < kGlyphBytes; ++y) g[y] = static_cast<uint8_t>(rowBits(y));
  };
  piece('a', [](int) { return 0xFF; });
  piece('b', [](int y) { return y < 7 ? 0xFF : 0x00; });
  piece('c', [](int y) { return y % 2 ? 0xAA : 0x55; });
  piece('d', [](int) { return 0xF0; });
  piece('e', [](int y) { return y < 5 ? 0xF0 : y < 10 ? 0x0F : 0xF0; });
}

uint8_t mainFont[256 * kGlyphBytes], secondFont[256 * kGlyphBytes];

void DrawBase() {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) PutCell(r, c, ' ', 0x07);
  Text(0, 0, "terminal probe", 0x1E);
  // Every byte that a terminal would take as a control, as text.
  for (int c = 0; c < 32; ++c) PutCell(1, c, static_cast<uint8_t>(c), 0x07);
  PutCell(1, 32, 127, 0x07);
  PutCell(1, 33, 0x1B, 0x0C);
  PutCell(1, 34, 0x9B, 0x0C);  // CP866 ы, the C1 introducer in Latin-1
  for (int c = 0; c < 48; ++c) PutCell(2, c, static_cast<uint8_t>(0x80 + c), 0x4F);
  for (int c = 0; c < 48; ++c) PutCell(3, c, static_cast<uint8_t>(0xB0 + c), 0x71);
  for (int c = 0; c < 16; ++c) PutCell(3, 48 + c, static_cast<uint8_t>(0xE0 + c), 0x2A);
  for (int bg = 0; bg < 16; ++bg)
    for (int fg = 0; fg < 16; ++fg)
      PutCell(4 + bg / 8, (bg % 8) * 16 + fg - 0, static_cast<uint8_t>('A' + fg),
              static_cast<uint8_t>(bg << 4 | fg));
  // The tutor's own glyph codes and the second font's cells (bit 3).
  const uint8_t special[] = {1,  7,  2,  5,  6,  10, 11, 12, 3,  8,   4,   14,  15,  16,  17,  18,
                             20, 21, 22, 23, 24, 25, 26, 27, 30, 180, 181, 190, 191, 198, 199, 254};
  for (size_t i = 0; i < sizeof special; ++i) PutCell(7, static_cast<int>(i), special[i], 0x20);
  Text(8, 0, "abcde 123 ", 0x2B);
  for (int i = 0; i < 6; ++i) PutCell(8, 10 + i, static_cast<uint8_t>(0x80 + i), 0x2B);
  PutCell(8, 20, 'x', 0xA3);  // blinking when blink is on
  Text(10, 0, "key:", 0x07);
}

void ShowKey(uint16_t key, int count) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "key: %02X %02X shift %02X count %d   ", key >> 8, key & 0xFF,
                BiosShiftFlags(), count);
  Text(10, 0, buf, 0x07);
  // A history of the last keys on row 11, so a test sees a whole burst.
  static char history[81] = {};
  std::snprintf(buf, sizeof buf, "%02X%02X%02X ", key >> 8, key & 0xFF, BiosShiftFlags());
  size_t len = std::strlen(history);
  if (len + std::strlen(buf) > 77) {
    std::memmove(history, history + 7, len - 7 + 1);
    len -= 7;
  }
  std::strcat(history, buf);
  for (int c = 0; c < kCols; ++c) PutCell(11, c, ' ', 0x07);
  Text(11, 0, history, 0x07);
  SetCursorPos(12, count % 40);
}

void Body() {
  SelectScanLines350(true);
  SetVideoMode(3);
  MakeFonts(mainFont, secondFont);
  DrawBase();
  SetCursorType(0x20, 0);  // hidden at first
  int count = 0;
  for (;;) {
    uint16_t key = BiosReadKey();
    ++count;
    const auto ascii = static_cast<uint8_t>(key & 0xFF);
    if (ascii == 'Q') return;
    if (ascii == 'X') {
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) PutCell(r, c, ' ', 0x07);
      Text(0, 0, "Fatal stop of the probe!", 0x07);
      Halt(1);
    }
    if (ascii == 'B') SpeakerBell();
    if (ascii == 'K') std::raise(SIGSEGV);
    if (ascii == 'P') {
      LoadUserFont(0, mainFont, 0, 256, &MainFontStandIns());
      LoadUserFont(2, secondFont, 0, 256, &SecondFontStandIns());
      SetBlockSpecifier(0x08);
      const uint8_t pal[16] = {0x00, 0x38, 0x07, 0x3F, 0x18, 0x04, 0x01, 0x3B,
                               0x00, 0x38, 0x07, 0x3F, 0x18, 0x04, 0x01, 0x3B};
      for (int i = 0; i < 16; ++i) SetPaletteRegister(i, pal[i]);
      SetBorder(0x38);
    }
    if (ascii == 'T') {
      LoadUserFont(0, secondFont, 0, 256, &SecondFontStandIns());
      SetBlockSpecifier(0);
      SetBlink(false);
    }
    if (ascii == 'C') SetCursorType(11, 12);
    ShowKey(key, count);
  }
}
}  // namespace

void OwnUsr2(int) {
  const int fd = ::open("usr2-seen", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) ::close(fd);
}

int main(int argc, char** argv) {
  if (std::getenv("PROBE_OWN_USR2")) std::signal(SIGUSR2, OwnUsr2);
  static const ProgramInfo info{"terminal_probe", "draws known cells and shows the keys it reads",
                                "рисует клетки и показывает клавиши"};
  return RunProgram(argc, argv, info, Body);
}
