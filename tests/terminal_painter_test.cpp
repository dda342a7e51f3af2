// The terminal painter: what reaches the terminal for a screen, and that no
// byte of text memory ever arrives there as a control code.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/cp866.h"
#include "platform/frontends/terminal/painter.h"
#include "platform/glyphs.h"
#include "platform/textmode.h"
#include "screen/font_stand_ins.h"

using namespace platform;
using namespace platform::terminal;

namespace {
uint8_t underlinedFont[kFontBytes], plainFont[kFontBytes];

void MakeFonts() {
  std::memset(underlinedFont, 0, sizeof underlinedFont);
  std::memset(plainFont, 0, sizeof plainFont);
  for (int c = 0; c < 256; ++c) {
    underlinedFont[c * kGlyphBytes + 4] = 0x3C;
    underlinedFont[c * kGlyphBytes + 12] = 0xFF;
    plainFont[c * kGlyphBytes + 4] = 0x3C;
  }
}

enum class Machine { Adapter, Setup, Tutor, Title };

void Prepare(Machine m) {
  ResetVideo();
  MakeFonts();
  switch (m) {
    case Machine::Adapter:
      break;
    case Machine::Setup:
      LoadUserFont(0, plainFont, 0, 256, &SetupFontStandIns());
      break;
    case Machine::Tutor:
      LoadUserFont(0, plainFont, 0, 256, &MainFontStandIns());
      LoadUserFont(2, underlinedFont, 0, 256, &SecondFontStandIns());
      SetBlockSpecifier(0x08);
      break;
    case Machine::Title:
      LoadUserFont(0, underlinedFont, 0, 256, &SecondFontStandIns());
      SetBlink(false);
      break;
  }
}

// Everything after the escape sequences the painter means to send: each ESC
// must open a CSI sequence (parameters, then one final letter).
std::string WithoutSequences(const std::string& out, std::string& error) {
  std::string rest;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\x1b') {
      rest += out[i];
      continue;
    }
    if (i + 1 >= out.size() || out[i + 1] != '[') {
      error = "ESC not followed by [ at byte " + std::to_string(i);
      return rest;
    }
    size_t j = i + 2;
    while (j < out.size() &&
           ((out[j] >= '0' && out[j] <= '9') || out[j] == ';' || out[j] == '?' || out[j] == ' '))
      ++j;
    if (j >= out.size() ||
        !((out[j] >= 'A' && out[j] <= 'Z') || (out[j] >= 'a' && out[j] <= 'z'))) {
      error = "unterminated sequence at byte " + std::to_string(i);
      return rest;
    }
    i = j;
  }
  return rest;
}

// Code points of UTF-8 text; false if it is not well-formed.
bool Decode(const std::string& s, std::u32string& out) {
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80             ? 0
                : (b & 0xE0) == 0xC0 ? 1
                : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3
                                     : -1;
    if (extra < 0 || i + extra >= s.size() + (extra == 0)) return false;
    char32_t u = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      u = (u << 6) | (c & 0x3F);
    }
    out += u;
    i += 1 + extra;
  }
  return true;
}
}  // namespace

TEST(TerminalPainter, NoTextMemoryByteArrivesAsAControlCode) {
  // Every byte that a terminal could take as a control, in every attribute,
  // under every font arrangement.
  static const uint8_t kNasty[] = {0x1B, 0x07, 0x08, 0x0A, 0x0D, 0x00,
                                   0x7F, 0x9B, 0x90, 0x9D, 0x18, 0x1A};
  for (Machine m : {Machine::Adapter, Machine::Setup, Machine::Tutor, Machine::Title}) {
    Prepare(m);
    for (int i = 0; i < kRows * kCols; ++i) {
      uint8_t ch = i % 40 < 32 ? static_cast<uint8_t>(i % 40) : kNasty[i % sizeof kNasty];
      PutCell(i / kCols, i % kCols, ch, static_cast<uint8_t>(i * 7));
    }
    for (ColorMode mode : {ColorMode::Ansi16, ColorMode::Xterm256, ColorMode::TrueColor}) {
      Painter p(mode);
      std::string out, error;
      p.Paint(out);
      const std::string text = WithoutSequences(out, error);
      ASSERT_EQ(error, "") << "machine " << static_cast<int>(m);
      std::u32string cps;
      ASSERT_TRUE(Decode(text, cps));
      EXPECT_EQ(cps.size(), static_cast<size_t>(kRows * kCols)) << "one character per cell";
      for (char32_t u : cps) {
        EXPECT_TRUE(u >= 0x20 && !(u >= 0x7F && u < 0xA0))
            << "control U+" << std::hex << static_cast<uint32_t>(u);
      }
    }
  }
}

TEST(TerminalPainter, SendsOnlyTheCellsThatChanged) {
  Prepare(Machine::Tutor);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) PutCell(r, c, 0xDB, 0x21);
  SetCursorType(0x20, 0);
  Painter p(ColorMode::TrueColor);
  std::string out;
  p.Paint(out);
  EXPECT_GT(out.size(), 6000u);
  out.clear();
  p.Paint(out);
  EXPECT_EQ(out, "") << "nothing changed, nothing sent";
  PutCell(10, 20, 'A', 0x21);
  p.Paint(out);
  EXPECT_EQ(out, "\x1b[11;21HA") << "the pen is already in these colours";
  out.clear();
  PutCell(10, 21, 'B', 0x21);  // the terminal's cursor already stands there
  p.Paint(out);
  EXPECT_EQ(out, "B");
}

TEST(TerminalPainter, MovingBarRepaintsTwoRowsOnly) {
  Prepare(Machine::Tutor);
  using namespace platform::literals;
  const std::string_view line = "Правописание приставок"_866;
  for (int r = 5; r < 10; ++r)
    for (int c = 0; c < static_cast<int>(line.size()); ++c)
      PutCell(r, 30 + c, static_cast<uint8_t>(line[c]), r == 5 ? 0x43 : 0x20);
  Painter p(ColorMode::TrueColor);
  std::string out;
  p.Paint(out);
  out.clear();
  for (int c = 0; c < static_cast<int>(line.size()); ++c) {
    CellAttr(5, 30 + c) = 0x20;
    CellAttr(6, 30 + c) = 0x43;
  }
  p.Paint(out);
  std::string error;
  std::u32string cps;
  ASSERT_TRUE(Decode(WithoutSequences(out, error), cps));
  EXPECT_EQ(cps.size(), 2 * line.size());
  EXPECT_NE(out.find("\x1b[6;31H"), std::string::npos);
  EXPECT_NE(out.find("\x1b[7;31H"), std::string::npos);
}

TEST(TerminalPainter, ColoursAsTheAdapterShowsThem) {
  struct Case {
    uint8_t ega;
    uint32_t rgb;
    int xterm, ansi;
  } cases[] = {
      {0x00, 0x000000, 16, 0},   {0x38, 0x555555, 240, 8}, {0x07, 0xAAAAAA, 248, 7},
      {0x3F, 0xFFFFFF, 231, 15}, {0x18, 0x005555, 23, 6},  {0x04, 0xAA0000, 124, 1},
      {0x01, 0x0000AA, 19, 4},   {0x3B, 0x55FFFF, 87, 14}, {0x14, 0xAA5500, 130, 3},
      {0x3C, 0xFF5555, 203, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EgaToRgb(c.ega), c.rgb) << std::hex << int{c.ega};
    EXPECT_EQ(NearestXterm256(c.ega), c.xterm) << std::hex << int{c.ega};
    EXPECT_EQ(NearestAnsi16(c.ega), c.ansi) << std::hex << int{c.ega};
  }
  EXPECT_EQ(ChooseColorMode("truecolor", 8), ColorMode::TrueColor);
  EXPECT_EQ(ChooseColorMode("24bit", 256), ColorMode::TrueColor);
  EXPECT_EQ(ChooseColorMode(nullptr, 256), ColorMode::Xterm256);
  EXPECT_EQ(ChooseColorMode("yes", 8), ColorMode::Ansi16);
}

// In 256 colours each colour value is sent as the index nearest to it under
// the scheme in use, also after the scheme changes between two screens.
TEST(TerminalPainter, The256ColoursFollowTheScheme) {
  Prepare(Machine::Adapter);
  const uint8_t attrs[] = {0x1E, 0x4F, 0x70, 0x3B};
  for (int i = 0; i < 4; ++i) PutCell(0, i, 'A', attrs[i]);
  Painter p(ColorMode::Xterm256);
  auto index = [](palette::Rgb c) {
    return std::to_string(NearestXterm256Rgb(uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b));
  };
  bool schemesDiffer = false;
  for (palette::Scheme scheme :
       {palette::Scheme::Standard, palette::Scheme::HighContrast, palette::Scheme::Standard}) {
    p.SetScheme(scheme);
    std::string out;
    p.Paint(out);
    for (uint8_t attr : attrs) {
      const uint8_t ink = Video().palette[attr & 0x0F], paper = Video().palette[attr >> 4];
      const std::string colours = "38;5;" + index(palette::Ink(ink, scheme)) + ";48;5;" +
                                  index(palette::Paper(paper, scheme)) + "m";
      EXPECT_NE(out.find(colours), std::string::npos) << std::hex << int{attr} << " " << colours;
      schemesDiffer = schemesDiffer || index(palette::Ink(ink, palette::Scheme::Standard)) !=
                                           index(palette::Ink(ink, palette::Scheme::HighContrast));
    }
  }
  EXPECT_TRUE(schemesDiffer) << "the cells should show the schemes apart";
}

TEST(TerminalPainter, AttributeBitsFontsAndBlink) {
  Prepare(Machine::Tutor);
  const uint8_t tutorPalette[16] = {0x00, 0x38, 0x07, 0x3F, 0x18, 0x04, 0x01, 0x3B,
                                    0x00, 0x38, 0x07, 0x3F, 0x18, 0x04, 0x01, 0x3B};
  for (int i = 0; i < 16; ++i) SetPaletteRegister(i, tutorPalette[i]);
  PutCell(0, 0, 0x80, 0x2B);  // bit 3: the second font, underlined, colour 3 as 11
  ShownCell c = CellAsShown(0, 0);
  EXPECT_TRUE(c.underline);
  EXPECT_EQ(c.fg, 0x3F);
  EXPECT_EQ(c.ch, U'А');
  PutCell(0, 1, 0x80, 0x23);
  EXPECT_FALSE(CellAsShown(0, 1).underline);
  EXPECT_EQ(CellAsShown(0, 1).fg, 0x3F) << "colours 8-15 look like 0-7";
  PutCell(0, 2, 16, 0xA3);  // the place being asked: blinks, background colour 2
  c = CellAsShown(0, 2);
  EXPECT_TRUE(c.blink);
  EXPECT_EQ(c.bg, 0x07);
  SetBlink(false);  // bit 7 now means a bright background: colour 10
  SetPaletteRegister(10, 0x3C);
  c = CellAsShown(0, 2);
  EXPECT_FALSE(c.blink);
  EXPECT_EQ(c.bg, 0x3C);
}

TEST(TerminalPainter, SmallTerminalGetsANoticeLargeOneACentredScreen) {
  Prepare(Machine::Adapter);
  PutCell(0, 0, 'X', 0x07);
  Painter p(ColorMode::Ansi16);
  p.SetTerminalSize(20, 60);
  std::string out;
  p.Paint(out);
  EXPECT_NE(out.find("80x25 needed, now 60x20"), std::string::npos);
  EXPECT_EQ(out.find('X'), std::string::npos);
  out.clear();
  p.Paint(out);
  EXPECT_EQ(out, "") << "the notice stays without being sent again";
  p.SetTerminalSize(31, 100);
  p.Paint(out);
  EXPECT_NE(out.find("\x1b[4;11H\x1b[0;37;40mX"), std::string::npos) << "rows 3.., columns 10..";
}

TEST(TerminalPainter, CursorWhereAndWhenTheProgramShowsIt) {
  Prepare(Machine::Adapter);
  Painter p(ColorMode::Ansi16);
  p.SetCursorShapes(true);
  std::string out;
  SetCursorType(0x20, 0);
  p.Paint(out);
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos);
  out.clear();
  SetCursorType(11, 12);
  SetCursorPos(12, 5);
  p.Paint(out);
  EXPECT_EQ(out, "\x1b[13;6H\x1b[3 q\x1b[?25h");
  out.clear();
  SetCursorType(0, 13);
  p.Paint(out);
  EXPECT_EQ(out, "\x1b[1 q") << "a full-height cursor is a block";
}

TEST(TerminalPainter, ReplacesCharactersTheTerminalCannotShow) {
  Prepare(Machine::Tutor);
  PutCell(0, 0, 1, 0x20);  // panel frame corner
  Painter p(ColorMode::Ansi16);
  p.SetReplacement(0x250E, U'+');
  std::string out;
  p.Paint(out);
  EXPECT_NE(out.find("m+"), std::string::npos);
  std::string corner;
  AppendUtf8(corner, 0x250E);
  EXPECT_EQ(out.find(corner), std::string::npos);
}
