// The stand-ins: every code one printable character one column wide, each
// font shown by the table its program loaded it with, the title picture by shape.
#include "platform/glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <random>
#include <vector>

#include "platform/textmode.h"
#include "screen/font_stand_ins.h"
#include "screen/title_fonts.h"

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

namespace {
// The shape match worked out independently, in floating point: each piece's
// share of every pixel, the sum of squared differences, the first of the
// nearest (within a rounding error) chosen.
struct FloatPiece {
  char32_t ch;
  bool sextant;
  float cover[kGlyphBytes * 8];
};

float Share(int y, float top, float bottom) {
  const float a = std::max(static_cast<float>(y), top);
  const float b = std::min(static_cast<float>(y + 1), bottom);
  return b > a ? b - a : 0.0f;
}

std::vector<FloatPiece> FloatPieces() {
  std::vector<FloatPiece> out;
  auto add = [&](char32_t ch, bool sextant, auto inked) {
    FloatPiece p{ch, sextant, {}};
    for (int y = 0; y < kGlyphBytes; ++y)
      for (int x = 0; x < 8; ++x) p.cover[y * 8 + x] = inked(x, y);
    out.push_back(p);
  };
  const float h = kGlyphBytes;
  add(U' ', false, [](int, int) { return 0.0f; });
  add(U'█', false, [](int, int) { return 1.0f; });
  const char32_t quad[16] = {U' ', U'▘', U'▝', U'▀', U'▖', U'▌', U'▞', U'▛',
                             U'▗', U'▚', U'▐', U'▜', U'▄', U'▙', U'▟', U'█'};
  for (int q = 1; q < 15; ++q)
    add(quad[q], false, [q, h](int x, int y) {
      const int col = x < 4 ? 0 : 1;
      return static_cast<float>((q >> col) & 1) * Share(y, 0, h / 2) +
             static_cast<float>((q >> (2 + col)) & 1) * Share(y, h / 2, h);
    });
  for (int k = 1; k <= 7; ++k)
    if (k != 4)
      add(0x2580 + k, false,
          [k, h](int, int y) { return Share(y, h - h * static_cast<float>(k) / 8, h); });
  add(U'▔', false, [h](int, int y) { return Share(y, 0, h / 8); });
  for (int k = 1; k <= 7; ++k)
    if (k != 4) add(0x2590 - k, false, [k](int x, int) { return x < k ? 1.0f : 0.0f; });
  add(U'▕', false, [](int x, int) { return x == 7 ? 1.0f : 0.0f; });
  add(U'░', false, [](int, int) { return 0.25f; });
  add(U'▒', false, [](int, int) { return 0.5f; });
  add(U'▓', false, [](int, int) { return 0.75f; });
  for (int p = 1; p < 63; ++p) {
    if (p == 21 || p == 42) continue;
    add(0x1FB00 + (p - 1) - (p > 21) - (p > 42), true, [p, h](int x, int y) {
      const int col = x < 4 ? 0 : 1;
      float share = 0;
      for (int band = 0; band < 3; ++band)
        if ((p >> (band * 2 + col)) & 1)
          share += Share(y, h * static_cast<float>(band) / 3, h * static_cast<float>(band + 1) / 3);
      return share;
    });
  }
  return out;
}

char32_t FloatShape(const std::vector<FloatPiece>& pieces, const uint8_t* bitmap, bool sextants) {
  char32_t best = U' ';
  float bestErr = 1e9f;
  for (const FloatPiece& p : pieces) {
    if (p.sextant && !sextants) continue;
    float err = 0;
    for (int i = 0; i < kGlyphBytes * 8; ++i) {
      const float d = static_cast<float>((bitmap[i / 8] >> (7 - i % 8)) & 1) - p.cover[i];
      err += d * d;
    }
    if (err < bestErr - 1e-4f) {
      bestErr = err;
      best = p.ch;
    }
  }
  return best;
}
}  // namespace

// The match counts in whole twelfths of a pixel; it picks what the plain
// floating-point sum picks, for the programs' own glyphs and for bitmaps made
// of random bits, of random blocks of the pieces' grid (where equal matches
// are common) and of random rows.
TEST(Glyphs, ShapeMatchAgreesWithTheFloatingPointSum) {
  const std::vector<FloatPiece> pieces = FloatPieces();
  std::vector<std::array<uint8_t, kGlyphBytes>> bitmaps;
  for (const uint8_t* font : {kMainFont, kSecondFont, kSetupFont})
    for (int c = 0; c < 256; ++c) {
      std::array<uint8_t, kGlyphBytes> g;
      std::memcpy(g.data(), font + c * kGlyphBytes, kGlyphBytes);
      bitmaps.push_back(g);
    }
  std::mt19937 rng(866);
  const uint8_t rowKinds[] = {0x00, 0xFF, 0xF0, 0x0F, 0x55, 0xAA, 0x80, 0x01, 0xFE, 0x7F};
  for (int n = 0; n < 6000; ++n) {
    std::array<uint8_t, kGlyphBytes> g{};
    switch (n % 3) {
      case 0:
        for (uint8_t& row : g) row = static_cast<uint8_t>(rng());
        break;
      case 1: {  // halves of rows on or off in runs: the corners of quadrants and sextants
        const auto pattern = static_cast<unsigned>(rng());
        const int cut1 = static_cast<int>(rng() % 15), cut2 = static_cast<int>(rng() % 15);
        for (int y = 0; y < kGlyphBytes; ++y) {
          const int band = (y >= cut1) + (y >= cut2);
          g[static_cast<size_t>(y)] =
              static_cast<uint8_t>(((pattern >> (band * 2)) & 1 ? 0xF0 : 0) |
                                   ((pattern >> (band * 2 + 1)) & 1 ? 0x0F : 0));
        }
        break;
      }
      default:
        for (uint8_t& row : g) row = rowKinds[rng() % std::size(rowKinds)];
        break;
    }
    bitmaps.push_back(g);
  }
  int checked = 0;
  for (const auto& g : bitmaps)
    for (bool sextants : {true, false}) {
      ASSERT_EQ(ShapeGlyph(g.data(), sextants), FloatShape(pieces, g.data(), sextants))
          << "bitmap " << checked / 2 << (sextants ? " with" : " without") << " sextants";
      ++checked;
    }
  EXPECT_EQ(checked, 2 * (768 + 6000));
}
