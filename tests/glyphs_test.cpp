// The glyph table: every code one printable character one column wide, the
// program's own pictures recognisable, the title picture by shape.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <cwchar>

#include "platform/glyphs.h"
#include "platform/textmode.h"

using namespace platform;

TEST(Glyphs, EveryCodeIsOnePrintableColumn) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  uint8_t font[kFontBytes] = {};
  for (int c = 0; c < 256; ++c) font[c * kGlyphBytes + (c % 14)] = static_cast<uint8_t>(c * 37);
  ResetVideo();
  LoadUserFont(2, font, 0, 256);
  SetBlockSpecifier(0x08);
  LoadUserFont(0, font, 0, 256);
  for (GlyphSet set : {GlyphSet::Tutor, GlyphSet::Setup, GlyphSet::Adapter, GlyphSet::Title})
    for (int second = 0; second < 2; ++second)
      for (int c = 0; c < 256; ++c) {
        char32_t g = GlyphFor(static_cast<uint8_t>(c), set, second);
        EXPECT_EQ(::wcwidth(static_cast<wchar_t>(g)), 1) << "code " << c << " set " << int(set);
      }
  for (char32_t g : StandInGlyphs()) {
    EXPECT_EQ(::wcwidth(static_cast<wchar_t>(g)), 1) << std::hex << uint32_t{g};
    // Each falls back to plain ASCII in a few steps.
    char32_t r = g;
    for (int i = 0; i < 3 && (r < 0x20 || r > 0x7E); ++i) r = PlainerGlyph(r);
    EXPECT_TRUE(r >= 0x20 && r <= 0x7E) << std::hex << uint32_t{g};
  }
}

TEST(Glyphs, TheProgramsOwnPictures) {
  ResetVideo();
  struct Case {
    uint8_t code;
    char32_t tutor, setup;
  } cases[] = {
      {1, U'┎', U'┎'},   {2, U'┒', U'┒'},   {3, U'┖', U'┖'},   {4, U'┚', U'┚'},
      {5, U'┃', U'┃'},   {6, U'┃', U'┃'},   {7, U'─', U'─'},   {8, U'─', U'─'},
      {10, U'┠', U'┠'},  {11, U'─', U'─'},  {12, U'┨', U'┨'},  {14, U'‥', U'‥'},
      {15, U'․', U'․'},  {16, U'ʔ', U'ʔ'},  {17, U'▀', U'▀'},  {18, U'▀', U'▀'},
      {23, U'ʔ', U'ʔ'},  {24, U'↑', U'↑'},  {25, U'↓', U'↓'},  {26, U'→', U'→'},
      {27, U'←', U'←'},  {127, U'⌂', U'⌂'}, {180, U'5', U'┤'}, {181, U' ', U'╡'},
      {188, U'9', U'╝'}, {190, U'к', U'╛'}, {191, U' ', U'┐'}, {196, U'с', U'─'},
      {198, U'1', U'╞'}, {206, U'5', U'╬'}, {219, U'█', U'█'}, {220, U'▄', U'▄'},
      {254, U' ', U' '}, {0x80, U'А', U'А'}, {0xF1, U'ё', U'ё'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlyphFor(c.code, GlyphSet::Tutor, false), c.tutor) << int{c.code};
    EXPECT_EQ(GlyphFor(c.code, GlyphSet::Setup, false), c.setup) << int{c.code};
  }
  EXPECT_EQ(GlyphFor(1, GlyphSet::Adapter, false), U'☺');
  EXPECT_EQ(GlyphFor(0x1B, GlyphSet::Adapter, false), U'←');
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
      {"left half", {240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 240}, U'▌', U'▌'},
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

TEST(Glyphs, TheFontsLoadedTellTheGlyphSet) {
  uint8_t plain[kFontBytes] = {}, underlined[kFontBytes] = {};
  for (int c = 0; c < 256; ++c) {
    plain[c * kGlyphBytes + 5] = 0x7E;
    underlined[c * kGlyphBytes + 5] = 0x7E;
    underlined[c * kGlyphBytes + 12] = 0xFF;
  }
  underlined['a' * kGlyphBytes + 0] = 0xFF;  // a picture piece: upper part filled
  for (int y = 0; y < 7; ++y) underlined['a' * kGlyphBytes + y] = 0xFF;
  underlined['a' * kGlyphBytes + 12] = 0;
  ResetVideo();
  EXPECT_EQ(CurrentGlyphSet(), GlyphSet::Adapter);
  LoadUserFont(0, plain, 0, 256);
  EXPECT_EQ(CurrentGlyphSet(), GlyphSet::Setup) << "the setup programs";
  LoadUserFont(0, underlined, 0, 256);
  EXPECT_EQ(CurrentGlyphSet(), GlyphSet::Title) << "tutor's title: the second font in block 0";
  EXPECT_EQ(GlyphFor('a', GlyphSet::Title, false), U'▀');
  EXPECT_TRUE(GlyphUnderlined(0x80, GlyphSet::Title, false));
  LoadUserFont(0, plain, 0, 256);
  LoadUserFont(2, underlined, 0, 256);
  SetBlockSpecifier(0x08);
  EXPECT_EQ(CurrentGlyphSet(), GlyphSet::Tutor);
  EXPECT_TRUE(CellInSecondFont(0x2B, GlyphSet::Tutor));
  EXPECT_FALSE(CellInSecondFont(0x23, GlyphSet::Tutor));
  EXPECT_EQ(GlyphFor('a', GlyphSet::Tutor, true), U'▀');
  EXPECT_EQ(GlyphFor('a', GlyphSet::Tutor, false), U'a');
  EXPECT_TRUE(GlyphUnderlined('5', GlyphSet::Tutor, true));
  EXPECT_FALSE(GlyphUnderlined('5', GlyphSet::Tutor, false));
}
