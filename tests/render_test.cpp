// Drawing the text screen into pixels: the EGA colour of each palette value,
// the font block a cell's attribute chooses, blinking, bright backgrounds, the
// cursor and the border.
#include "platform/frontends/render/render.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/textmode.h"
#include "screen/title_fonts.h"
#include "tests/support/test_support.h"

namespace {

using platform::render::EgaColour;
using platform::render::Rgb;

struct Colour {
  uint8_t value;
  Rgb rgb;
};

TEST(EgaColour, TutorPaletteGivesItsGreyAndCyanScheme) {
  // black, dark grey, light grey, white, dark cyan, red, blue, light cyan, twice.
  const Rgb expected[8] = {{0x00, 0x00, 0x00}, {0x55, 0x55, 0x55}, {0xAA, 0xAA, 0xAA},
                           {0xFF, 0xFF, 0xFF}, {0x00, 0x55, 0x55}, {0xAA, 0x00, 0x00},
                           {0x00, 0x00, 0xAA}, {0x55, 0xFF, 0xFF}};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(EgaColour(kTutorPalette[i]), expected[i % 8]) << "colour " << i;
}

TEST(EgaColour, StandardPaletteGivesTheSixteenUsualColours) {
  const Rgb expected[16] = {
      {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
      {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
      {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
      {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(EgaColour(platform::kStandardPalette[i]), expected[i]) << "colour " << i;
}

TEST(FontBlockFor, BlockSpecifierAndAttributeBit3ChooseTheBlock) {
  struct Case {
    uint8_t blockSpec, attr;
    int block;
  } cases[] = {
      {0x08, 0x07, 0}, {0x08, 0x0F, 2}, {0x08, 0x2B, 2}, {0x08, 0x1A, 2}, {0x08, 0x20, 0},
      {0x00, 0x0F, 0}, {0x00, 0x07, 0}, {0x05, 0x07, 1}, {0x05, 0x0F, 1}, {0x0E, 0x00, 2},
      {0x0E, 0x08, 3}, {0x03, 0x08, 0}, {0x03, 0x00, 3}, {0x38, 0x08, 2},  // VGA bits 4-5 ignored
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::render::FontBlockFor(c.blockSpec, c.attr), c.block)
        << "block specifier " << int(c.blockSpec) << " attr " << int(c.attr);
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::FreshMachine();
    platform::SelectScanLines350(true);
    platform::SetVideoMode(3);
  }
  void TutorFonts() {
    platform::LoadUserFont(0, kMainFont, 0, 256);
    platform::LoadUserFont(2, kSecondFont, 0, 256);
    platform::SetBlockSpecifier(0x08);
    for (int i = 0; i < 16; ++i) platform::SetPaletteRegister(i, kTutorPalette[i]);
    platform::SetBorder(0x38);
  }
  platform::render::Image Render(platform::render::Options opt = {}) {
    platform::render::Image img;
    platform::render::RenderScreen(platform::Video(), opt, img);
    return img;
  }
  // The cell's pixels as ink (foreground colour) or not.
  static bool CellMatches(const platform::render::Image& img, int row, int col,
                          const uint8_t* glyph, Rgb fg, Rgb bg, int border = 0) {
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 8; ++x) {
        Rgb want = (glyph[y] & (0x80 >> x)) ? fg : bg;
        if (!(img.At(border + col * 8 + x, border + row * 14 + y) == want)) return false;
      }
    return true;
  }
};

TEST_F(RenderTest, EachCellShowsTheFontItsAttributeChooses) {
  TutorFonts();
  platform::PutCell(3, 10, 0xA0, 0x20);  // а, main font, light grey on light grey? bg 2, fg 0
  platform::PutCell(3, 11, 0xA0, 0x2B);  // а, second font: underlined
  platform::PutCell(3, 12, 'a', 0x1A);   // a Latin letter through the second font: a title piece
  auto img = Render();
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 350);
  const Rgb black = EgaColour(0x00), lightGrey = EgaColour(0x07), white = EgaColour(0x3F),
            darkGrey = EgaColour(0x38);
  EXPECT_TRUE(CellMatches(img, 3, 10, kMainFont + 0xA0 * 14, black, lightGrey));
  EXPECT_TRUE(CellMatches(img, 3, 11, kSecondFont + 0xA0 * 14, white, lightGrey));
  EXPECT_TRUE(CellMatches(img, 3, 12, kSecondFont + 'a' * 14, lightGrey, darkGrey));
  EXPECT_FALSE(CellMatches(img, 3, 12, kMainFont + 'a' * 14, lightGrey, darkGrey));
  // Colours 9-15 look exactly like 1-7.
  // (The underline of the second font's digits shows the ink of colour 9.)
  platform::PutCell(4, 0, '0', 0x09);
  img = Render();
  EXPECT_EQ(img.At(3, 4 * 14 + 13), EgaColour(kTutorPalette[1]));
}

TEST_F(RenderTest, WithoutAProgramFontTheAdapterGlyphsShow) {
  platform::PutCell(0, 0, 'A', 0x07);
  platform::SetCursorPos(10, 10);
  auto img = Render();
  EXPECT_TRUE(CellMatches(img, 0, 0, platform::render::kAdapterFont + 'A' * 14, EgaColour(0x07),
                          EgaColour(0x00)));
}

TEST_F(RenderTest, BlinkingCellsLoseTheirInkInTheOffPhaseAndBrightBackgroundsNeedBlinkOff) {
  TutorFonts();
  platform::PutCell(5, 5, 0xDB, 0xA3);  // blinking white on light grey
  platform::render::Options off;
  off.blinkShown = false;
  auto shown = Render();
  auto hidden = Render(off);
  EXPECT_EQ(shown.At(5 * 8 + 3, 5 * 14 + 3), EgaColour(0x3F));
  EXPECT_EQ(hidden.At(5 * 8 + 3, 5 * 14 + 3), EgaColour(0x07));
  EXPECT_TRUE(platform::render::HasBlinkingCells(platform::Video()));
  // Blink off: bit 7 is the bright half of the background, nothing blinks.
  platform::SetPaletteRegister(10, 0x3C);  // make colour 10 differ from 2
  platform::SetBlink(false);
  platform::PutCell(5, 5, ' ', 0xA3);
  hidden = Render(off);
  EXPECT_EQ(hidden.At(5 * 8 + 3, 5 * 14 + 3), EgaColour(0x3C));
  EXPECT_FALSE(platform::render::HasBlinkingCells(platform::Video()));
}

TEST_F(RenderTest, CursorTakesTheUsualLinesOfTheTallCellInTheInkColour) {
  platform::PutCell(2, 7, ' ', 0x1E);
  platform::SetCursorPos(2, 7);
  platform::SetCursorType(6, 7);
  auto img = Render();
  platform::render::Options off;
  off.cursorShown = false;
  auto without = Render(off);
  for (int y = 0; y < 14; ++y) {
    Rgb want = (y == 11 || y == 12) ? EgaColour(platform::kStandardPalette[14]) : EgaColour(0x01);
    EXPECT_EQ(img.At(7 * 8 + 2, 2 * 14 + y), want) << "line " << y;
    EXPECT_EQ(without.At(7 * 8 + 2, 2 * 14 + y), EgaColour(0x01));
  }
  platform::SetCursorType(0x20, 0);  // hidden
  img = Render();
  EXPECT_EQ(img.At(7 * 8 + 2, 2 * 14 + 12), EgaColour(0x01));
}

TEST_F(RenderTest, BorderSurroundsThePictureIn400LinesToo) {
  TutorFonts();
  platform::render::Options opt;
  opt.border = 6;
  auto img = Render(opt);
  EXPECT_EQ(img.width, 652);
  EXPECT_EQ(img.height, 362);
  EXPECT_EQ(img.At(0, 0), EgaColour(0x38));
  EXPECT_EQ(img.At(651, 361), EgaColour(0x38));
  EXPECT_EQ(img.At(6, 6), EgaColour(0x00));
  platform::SelectScanLines350(false);
  platform::SetVideoMode(3);
  EXPECT_EQ(Render().height, 400);
}

TEST_F(RenderTest, PngFileHoldsThePicture) {
  TutorFonts();
  auto img = Render();
  std::string path = std::string(TUTOR_TEST_BUILD_DIR) + "/render_test.png";
  ASSERT_TRUE(platform::render::WritePng(path, img));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char head[24];
  ASSERT_EQ(std::fread(head, 1, 24, f), 24u);
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fclose(f);
  std::remove(path.c_str());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 12), 4), "IHDR");
  EXPECT_EQ((head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19]), 640);
  EXPECT_EQ((head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23]), 350);
  EXPECT_GT(size, 640L * 350 * 3);  // stored, not compressed
}

}  // namespace
