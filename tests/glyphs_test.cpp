// The stand-ins: every code one printable character one column wide, each
// font shown by the table its program loaded it with, the title picture by shape.
#include "platform/glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/textmode.h"
#include "screen/font_stand_ins.h"

using namespace platform;

TEST(Glyphs, EveryCodeIsOnePrintableColumn) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  uint8_t font[kFontBytes] = {};
  for (int c = 0; c < 256; ++c) font[c * kGlyphBytes + (c % 14)] = static_cast<uint8_t>(c * 37);
  const FontStandIns* tables[] = {nullptr, &MainFontStandIns(), &SecondFontStandIns(),
                                  &SetupFontStandIns()};
  for (const FontStandIns* table : tables) {
    ResetVideo();
    LoadUserFont(2, font, 0, 256, &SecondFontStandIns());
    SetBlockSpecifier(0x08);
    LoadUserFont(0, font, 0, 256, table);
    for (uint8_t attr : {uint8_t{0x07}, uint8_t{0x0F}})
      for (int c = 0; c < 256; ++c) {
        char32_t g = GlyphFor(static_cast<uint8_t>(c), attr);
        EXPECT_EQ(::wcwidth(static_cast<wchar_t>(g)), 1)
            << "code " << c << " attribute " << int{attr};
      }
  }
  AnnounceFontStandIns();
  const std::vector<char32_t> known = StandInGlyphs();
  for (char32_t g : {U'┎', U'ʔ', U'√', U'‥'})
    EXPECT_NE(std::find(known.begin(), known.end(), g), known.end())
        << "an announced table's " << std::hex << uint32_t{g};
  for (char32_t g : known) {
    EXPECT_EQ(::wcwidth(static_cast<wchar_t>(g)), 1) << std::hex << uint32_t{g};
    // Each falls back to plain ASCII in a few steps.
    char32_t r = g;
    for (int i = 0; i < 3 && (r < 0x20 || r > 0x7E); ++i) r = PlainerGlyph(r);
    EXPECT_TRUE(r >= 0x20 && r <= 0x7E) << std::hex << uint32_t{g};
  }
}

TEST(Glyphs, TheProgramsOwnPictures) {
  uint8_t font[kFontBytes] = {};
  struct Case {
    uint8_t code;
    char32_t tutor, setup;
  } cases[] = {
      {1, U'┎', U'┎'},   {2, U'┒', U'┒'},    {3, U'┖', U'┖'},    {4, U'┚', U'┚'},
      {5, U'┃', U'┃'},   {6, U'┃', U'┃'},    {7, U'─', U'─'},    {8, U'─', U'─'},
      {10, U'┠', U'┠'},  {11, U'─', U'─'},   {12, U'┨', U'┨'},   {14, U'‥', U'‥'},
      {15, U'․', U'․'},  {16, U'ʔ', U'ʔ'},   {17, U'▀', U'▀'},   {18, U'▀', U'▀'},
      {23, U'ʔ', U'ʔ'},  {24, U'↑', U'↑'},   {25, U'↓', U'↓'},   {26, U'→', U'→'},
      {27, U'←', U'←'},  {127, U'⌂', U'⌂'},  {180, U'5', U'┤'},  {181, U' ', U'╡'},
      {188, U'9', U'╝'}, {190, U'к', U'╛'},  {191, U' ', U'┐'},  {196, U'с', U'─'},
      {198, U'1', U'╞'}, {206, U'5', U'╬'},  {219, U'█', U'█'},  {220, U'▄', U'▄'},
      {254, U' ', U' '}, {0x80, U'А', U'А'}, {0xF1, U'ё', U'ё'},
  };
  ResetVideo();
  LoadUserFont(0, font, 0, 256, &MainFontStandIns());
  for (const Case& c : cases) EXPECT_EQ(GlyphFor(c.code, 0x07), c.tutor) << int{c.code};
  LoadUserFont(0, font, 0, 256, &SetupFontStandIns());
  for (const Case& c : cases) EXPECT_EQ(GlyphFor(c.code, 0x07), c.setup) << int{c.code};
  ResetVideo();
  EXPECT_EQ(GlyphFor(1, 0x07), U'☺') << "the adapter's own font";
  EXPECT_EQ(GlyphFor(0x1B, 0x07), U'←');
  LoadUserFont(0, font, 0, 256);
  EXPECT_EQ(GlyphFor(1, 0x07), U'☺')
      << "a font loaded without stand-ins shows the adapter's characters";
}

TEST(Glyphs, PicturesByTheirShape) {
  struct Case {
    const char* name;
    uint8_t rows[14];
    char32_t sextant, quadrant;
  } cases[] = {
      {"empty", {}, U' ', U' '},
      {"full", {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}, U'█', U'█'},
      {"upper half", {255, 255, 255, 255, 255, 255, 255}, U'▀', U'▀'},
      {"left half",
       {240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 240},
       U'▌',
       U'▌'},
      {"chequer", {85, 170, 85, 170, 85, 170, 85, 170, 85, 170, 85, 170, 85, 170}, U'▒', U'▒'},
      {"bottom line", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255}, U'▁', U'▁'},
      {"top left third", {240, 240, 240, 240, 240}, 0x1FB00, U'▘'},
      {"lower right quarter", {0, 0, 0, 0, 0, 0, 0, 15, 15, 15, 15, 15, 15, 15}, U'▗', U'▗'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShapeGlyph(c.rows, true), c.sextant) << c.name;
    EXPECT_EQ(ShapeGlyph(c.rows, false), c.quadrant) << c.name;
  }
}

TEST(Glyphs, EachCellShowsTheTableOfItsFontBlock) {
  uint8_t plain[kFontBytes] = {}, underlined[kFontBytes] = {};
  for (int c = 0; c < 256; ++c) {
    plain[c * kGlyphBytes + 5] = 0x7E;
    underlined[c * kGlyphBytes + 5] = 0x7E;
    underlined[c * kGlyphBytes + 12] = 0xFF;
  }
  for (int y = 0; y < 7; ++y)
    underlined['a' * kGlyphBytes + y] = 0xFF;  // a picture piece: upper part filled
  underlined['a' * kGlyphBytes + 12] = 0;
  ResetVideo();
  EXPECT_EQ(GlyphFor('a', 0x07), U'a');
  LoadUserFont(0, underlined, 0, 256, &SecondFontStandIns());  // the title: the second font alone
  EXPECT_EQ(GlyphFor('a', 0x07), U'▀');
  EXPECT_EQ(GlyphFor('a', 0x0F), U'▀') << "both attribute halves use block 0";
  EXPECT_TRUE(GlyphUnderlined(0x80, 0x07));
  LoadUserFont(0, plain, 0, 256, &MainFontStandIns());
  LoadUserFont(2, underlined, 0, 256, &SecondFontStandIns());
  SetBlockSpecifier(0x08);
  EXPECT_EQ(CellFontBlock(0x2B), 2);
  EXPECT_EQ(CellFontBlock(0x23), 0);
  EXPECT_EQ(GlyphFor('a', 0x2B), U'▀');
  EXPECT_EQ(GlyphFor('a', 0x23), U'a');
  EXPECT_TRUE(GlyphUnderlined('5', 0x2B));
  EXPECT_FALSE(GlyphUnderlined('5', 0x23));
  SetVideoMode(3);
  EXPECT_EQ(GlyphFor(1, 0x07), U'☺') << "a mode set brings the adapter's font back";
}
