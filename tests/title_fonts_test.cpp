// The start-up of the display: the title screen and its wait, the two fonts,
// the block specifier and the palette of tutor, the setup programs' mode, and
// the pictures every special glyph must show.
#include "screen/title_fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "platform/bioskey.h"
#include "platform/clock.h"
#include "platform/frontend.h"
#include "platform/frontends/render/render.h"
#include "platform/frontends/snapshot.h"
#include "platform/textmode.h"
#include "tests/support/test_support.h"

using testing_support::FreshMachine;

namespace {

bool Ink(const uint8_t* font, int code, int x, int line) {
  return (font[code * 14 + line] & (0x80 >> x)) != 0;
}

// Ink of a two-cell picture: pixel x 0-15 over the cells `code` and `code`+1.
bool PairInk(const uint8_t* font, int code, int x, int line) {
  return x < 8 ? Ink(font, code, x, line) : Ink(font, code + 1, x - 8, line);
}

std::string Picture(const uint8_t* font, int code) {
  std::string s;
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 8; ++x) s += Ink(font, code, x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}

struct Described {
  int code;
  const char* what;
  std::function<bool(int x, int y)> ink;  // the picture its description names, pixel by pixel
};

// The glyphs whose every pixel the description fixes.
const std::vector<Described>& ExactGlyphs() {
  static const std::vector<Described> table = {
      {1, "frame top-left",
       [](int x, int y) { return (y == 1 && x >= 1) || (y >= 1 && (x == 1 || x == 2)); }},
      {2, "frame top-right",
       [](int x, int y) { return (y == 1 && x <= 6) || (y >= 1 && (x == 5 || x == 6)); }},
      {3, "frame bottom-left",
       [](int x, int y) { return (y == 12 && x >= 1) || (y <= 12 && (x == 1 || x == 2)); }},
      {4, "frame bottom-right",
       [](int x, int y) { return (y == 12 && x <= 6) || (y <= 12 && (x == 5 || x == 6)); }},
      {5, "frame left side", [](int x, int) { return x == 1 || x == 2; }},
      {6, "frame right side", [](int x, int) { return x == 5 || x == 6; }},
      {7, "frame top edge", [](int, int y) { return y == 1; }},
      {8, "frame bottom edge", [](int, int y) { return y == 12; }},
      {10, "divider left joint",
       [](int x, int y) { return x == 1 || x == 2 || (y == 13 && x >= 1); }},
      {11, "divider line", [](int, int y) { return y == 13; }},
      {12, "divider right joint",
       [](int x, int y) { return x == 5 || x == 6 || (y == 13 && x <= 6); }},
      {17, "bar shadow on a divider", [](int, int y) { return y <= 5 || y == 13; }},
      {18, "bar shadow on a bottom edge", [](int, int y) { return y <= 5 || y == 12; }},
      {254, "sign place", [](int, int) { return false; }},
  };
  return table;
}

TEST(MainFont, GlyphsDescribedByPixelsMatchTheirDescription) {
  for (const Described& d : ExactGlyphs())
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(Ink(kMainFont, d.code, x, y), d.ink(x, y))
            << d.what << " (code " << d.code << ") at pixel " << x << ", scan line " << y << "\n"
            << Picture(kMainFont, d.code);
}

TEST(MainFont, CodesFrom247UpAreBlank) {
  for (int c = 247; c <= 255; ++c)
    for (int y = 0; y < 14; ++y) EXPECT_EQ(kMainFont[c * 14 + y], 0) << "code " << c;
}

TEST(MainFont, DashLiesOnScanLineSixOnly) {
  for (int y = 0; y < 14; ++y) {
    int ink = 0;
    for (int x = 0; x < 8; ++x) ink += Ink(kMainFont, 21, x, y);
    if (y == 6) {
      EXPECT_GE(ink, 2) << "a short dash, not a dot";
      EXPECT_LT(ink, 8) << "a short dash, not a full line";
    } else {
      EXPECT_EQ(ink, 0) << "scan line " << y << "\n" << Picture(kMainFont, 21);
    }
  }
}

// Counts separate blobs of ink in a w x 14 picture (diagonal neighbours touch).
int Blobs(const std::function<bool(int, int)>& ink, int w) {
  std::vector<int> seen(static_cast<size_t>(w * 14), 0);
  int blobs = 0;
  std::function<void(int, int)> fill = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= 14 || seen[static_cast<size_t>(y * w + x)] || !ink(x, y))
      return;
    seen[static_cast<size_t>(y * w + x)] = 1;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) fill(x + dx, y + dy);
  };
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < w; ++x)
      if (ink(x, y) && !seen[static_cast<size_t>(y * w + x)]) ++blobs, fill(x, y);
  return blobs;
}

TEST(MainFont, GapMarkIsThreeDotsOnScanLines11And12OverTwoCells) {
  auto ink = [](int x, int y) { return PairInk(kMainFont, 14, x, y); };
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 16; ++x)
      if (y != 11 && y != 12) {
        ASSERT_FALSE(ink(x, y)) << "pixel " << x << ", line " << y;
      }
  EXPECT_EQ(Blobs(ink, 16), 3);
  bool left = false, right = false;
  for (int x = 0; x < 8; ++x) left |= ink(x, 11), right |= ink(x + 8, 11);
  EXPECT_TRUE(left && right) << "the dots spread over both cells";
}

TEST(MainFont, QuestionMarksSitInTheLowerPartOfTheCell) {
  for (int code : {16, 23}) {
    int upper = 0, lower = 0;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 8; ++x) (y < 6 ? upper : lower) += Ink(kMainFont, code, x, y);
    EXPECT_EQ(upper, 0) << "code " << code << "\n" << Picture(kMainFont, code);
    EXPECT_GT(lower, 6) << "code " << code;
    // The dot under the hook: a separate blob at the bottom.
    EXPECT_EQ(Blobs([code](int x, int y) { return Ink(kMainFont, code, x, y); }, 8), 2);
  }
}

TEST(MainFont, TickStandsOverAZigzag) {
  auto ink = [](int x, int y) { return Ink(kMainFont, 20, x, y); };
  int top = 0, bottom = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 8; ++x) (y < 7 ? top : bottom) += ink(x, y);
  EXPECT_GT(top, 0);
  EXPECT_GT(bottom, 0);
  // A zigzag changes direction: its ink on consecutive lines moves left and right.
  EXPECT_EQ(Blobs(ink, 8), 2) << Picture(kMainFont, 20);
}

TEST(MainFont, MarkColumnHeadingIsSeparatorWithAnArcOverAQuestionMark) {
  for (int y = 0; y < 14; ++y) {
    EXPECT_TRUE(Ink(kMainFont, 30, 3, y) && Ink(kMainFont, 30, 4, y)) << "separator, line " << y;
    EXPECT_FALSE(Ink(kMainFont, 30, 0, y) || Ink(kMainFont, 30, 1, y) || Ink(kMainFont, 30, 2, y));
  }
  bool arcStart = false;
  for (int y = 0; y < 14; ++y) arcStart |= Ink(kMainFont, 30, 7, y);
  EXPECT_TRUE(arcStart) << "the arc starts at the right edge of code 30";
  // In code 22 the arc rises to the right: its ink at the right edge lies higher
  // than at the left edge, and a question mark (two blobs) sits below it.
  int leftLine = -1, rightLine = -1;
  for (int y = 0; y < 6; ++y) {
    if (Ink(kMainFont, 22, 0, y) && leftLine < 0) leftLine = y;
    if (Ink(kMainFont, 22, 7, y) && rightLine < 0) rightLine = y;
  }
  ASSERT_GE(leftLine, 0);
  ASSERT_GE(rightLine, 0);
  EXPECT_LT(rightLine, leftLine);
  EXPECT_EQ(Blobs([](int x, int y) { return Ink(kMainFont, 22, x, y); }, 8), 3)
      << Picture(kMainFont, 22);
}

TEST(MainFont, ArrowsPointTheirWay) {
  // The head is the widest part; the shaft is narrower and lies behind it.
  auto width = [](int code, int line, bool rows) {
    int n = 0;
    for (int i = 0; i < 8; ++i)
      n += rows ? Ink(kMainFont, code, i, line) : Ink(kMainFont, code, line, i + 3);
    return n;
  };
  auto extent = [&](int code, bool rows, int& first, int& widest) {
    first = -1;
    widest = -1;
    int best = 0;
    for (int i = 0; i < (rows ? 14 : 8); ++i) {
      int w = width(code, i, rows);
      if (w > 0 && first < 0) first = i;
      if (w > best) best = w, widest = i;
    }
  };
  int first, widest, firstDown, widestDown;
  extent(24, true, first, widest);
  extent(25, true, firstDown, widestDown);
  EXPECT_LT(widest, 7) << "up: head at the top";
  EXPECT_GT(widestDown, 7) << "down: head at the bottom";
  // Right and left: the head is the column with the most ink.
  auto column = [](int code, int x) {
    int n = 0;
    for (int y = 0; y < 14; ++y) n += Ink(kMainFont, code, x, y);
    return n;
  };
  int right = 0, left = 0;
  for (int x = 1; x < 8; ++x) {
    if (column(26, x) > column(26, right)) right = x;
    if (column(27, x) > column(27, left)) left = x;
  }
  EXPECT_GE(right, 4) << "right: head at the right";
  EXPECT_LE(left, 3) << "left: head at the left";
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(Ink(kMainFont, 24, x, y), Ink(kMainFont, 25, x, 13 - y)) << "up mirrors down";
      EXPECT_EQ(Ink(kMainFont, 26, x, y), Ink(kMainFont, 27, 7 - x, y)) << "right mirrors left";
    }
}

TEST(MainFont, BigDigitsAndTheWordKlassAreDistinctTwoCellPictures) {
  std::set<std::string> seen;
  for (int code = 180; code < 208; code += 2) {
    std::string both;
    bool leftInk = false, rightInk = false;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 16; ++x) {
        bool ink = PairInk(kMainFont, code, x, y);
        both += ink ? '#' : '.';
        (x < 8 ? leftInk : rightInk) |= ink;
        if (y == 0 || y == 13) {
          EXPECT_FALSE(ink) << "code " << code << ": keep the top and bottom lines free";
        }
      }
    EXPECT_TRUE(leftInk && rightInk) << "code " << code << " spans both cells";
    seen.insert(both);
  }
  // 5 class digits, 4 letters, 5 mark digits; the big 5 appears in both sets.
  EXPECT_EQ(seen.size(), 13u);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(PairInk(kMainFont, 180, x, y), PairInk(kMainFont, 206, x, y));
}

TEST(MainFont, OtherCodesShowTheOrdinaryCharacters) {
  std::set<int> own = {1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 14, 15,
                       16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 30};
  for (int c = 180; c <= 207; ++c) own.insert(c);
  for (int c = 247; c <= 255; ++c) own.insert(c);
  for (int c = 0; c < 256; ++c) {
    bool same = std::memcmp(kMainFont + c * 14, platform::render::kAdapterFont + c * 14, 14) == 0;
    if (own.count(c)) continue;
    EXPECT_TRUE(same) << "code " << c;
  }
  for (char c : std::string("AZaz09.,!?"))
    EXPECT_TRUE(std::memcmp(kMainFont + c * 14, platform::render::kAdapterFont + c * 14, 14) == 0);
}

TEST(SetupFont, IsTheMainFontWithTheBoxDrawingCharacters) {
  for (int c = 0; c < 256; ++c) {
    const uint8_t* expected = (c >= 0xB4 && c <= 0xCF) ? platform::render::kAdapterFont : kMainFont;
    EXPECT_EQ(std::memcmp(kSetupFont + c * 14, expected + c * 14, 14), 0) << "code " << c;
  }
  // ┤ (B4h): the vertical line through the whole cell and a stroke to the left.
  for (int y = 0; y < 14; ++y)
    EXPECT_TRUE(Ink(kSetupFont, 0xB4, 3, y) && Ink(kSetupFont, 0xB4, 4, y));
}

bool SecondFontText(int c) {
  return (c >= 0x20 && c <= 0x40) || (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xF1);
}

TEST(SecondFont, RepeatsTextUnderlinedAndHoldsTitlePiecesElsewhere) {
  for (int c = 0; c < 256; ++c) {
    if (!SecondFontText(c)) continue;
    for (int y = 0; y < 13; ++y)
      EXPECT_EQ(kSecondFont[c * 14 + y], kMainFont[c * 14 + y]) << "code " << c;
    EXPECT_EQ(kSecondFont[c * 14 + 13], 0xFF) << "code " << c << " is underlined";
  }
  std::set<int> used;
  for (int i = 0; i < 2000; ++i) used.insert(kTitleScreen[i * 2]);
  for (int c : used) EXPECT_FALSE(SecondFontText(c)) << "the title picture uses text code " << c;
  EXPECT_GT(used.size(), 60u) << "a picture, not a few repeated cells";
}

TEST(TitleImage, PlateLiesAtRows5To10Columns21To55) {
  auto attr = [](int r, int c) { return kTitleScreen[(r * 80 + c) * 2 + 1]; };
  const uint8_t plate = attr(5, 21);
  for (int r = 5; r <= 10; ++r)
    for (int c = 21; c <= 55; ++c) ASSERT_EQ(attr(r, c), plate) << r << "," << c;
  for (int c = 21; c <= 55; ++c) {
    EXPECT_NE(attr(4, c), plate);
    EXPECT_NE(attr(11, c), plate);
  }
  for (int r = 5; r <= 10; ++r) {
    EXPECT_NE(attr(r, 20), plate);
    EXPECT_NE(attr(r, 56), plate);
  }
  EXPECT_EQ((plate >> 4) & 7, 2) << "a green plate";
  // The plate carries its own frame: ink in every corner cell.
  for (auto [r, c] : {std::pair{5, 21}, {5, 55}, {10, 21}, {10, 55}}) {
    int ink = 0;
    for (int y = 0; y < 14; ++y) ink += kSecondFont[kTitleScreen[(r * 80 + c) * 2] * 14 + y] != 0;
    EXPECT_GT(ink, 0) << r << "," << c;
  }
}

// A front end that looks at the machine the first time the program waits.
class TitleObserver : public platform::FrontEnd {
 public:
  void WaitForInput() override { platform::Halt(9); }
  void Delay(unsigned ms) override {
    if (delays++ == 0) {
      const platform::VideoState& v = platform::Video();
      titleShown = std::memcmp(v.text, kTitleScreen, 4000) == 0;
      secondFontInBlock0 = v.fontLoaded[0] && std::memcmp(v.fonts[0], kSecondFont, 3584) == 0;
      brightBackground = !v.blink;
      cursorHidden = !platform::CursorShown();
      lines = v.scanLines;
    }
    now += ms;
    if (keyAtMs >= 0 && now >= static_cast<uint64_t>(keyAtMs) && !typed)
      typed = platform::BiosTypeKey(0x1C, 0x0D, 0);
  }
  uint64_t NowMs() override { return now; }
  int delays = 0;
  uint64_t now = 0;
  int keyAtMs = -1;
  bool typed = false;
  bool titleShown = false, secondFontInBlock0 = false, brightBackground = false,
       cursorHidden = false;
  int lines = 0;
};

TEST(ShowTitleAndFonts, ShowsTheTitleInTheSecondFontWithBrightBackgrounds) {
  FreshMachine();
  auto fe = std::make_unique<TitleObserver>();
  TitleObserver* obs = fe.get();
  platform::SetActiveFrontEnd(std::move(fe));
  ShowTitleAndFonts();
  EXPECT_TRUE(obs->titleShown);
  EXPECT_TRUE(obs->secondFontInBlock0);
  EXPECT_TRUE(obs->brightBackground);
  EXPECT_TRUE(obs->cursorHidden);
  EXPECT_EQ(obs->lines, 350);
  EXPECT_EQ(obs->delays, 8000) << "eight thousand waits of one millisecond without a key";
  EXPECT_EQ(obs->now, 8000u);
}

TEST(ShowTitleAndFonts, AKeyEndsTheTitleAndReachesNothing) {
  FreshMachine();
  auto fe = std::make_unique<TitleObserver>();
  TitleObserver* obs = fe.get();
  obs->keyAtMs = 1500;
  platform::SetActiveFrontEnd(std::move(fe));
  ShowTitleAndFonts();
  EXPECT_TRUE(obs->typed);
  EXPECT_EQ(obs->delays, 1500);
  EXPECT_FALSE(platform::BiosKeyWaiting());
}

TEST(ShowTitleAndFonts, LeavesTwoFontsThePaletteAndAClearScreen) {
  FreshMachine("wait:300 Space\n");  // the headless clock: typed 300 ms into the title
  ShowTitleAndFonts();
  EXPECT_EQ(platform::NowMs(), 300u);
  EXPECT_FALSE(platform::BiosKeyWaiting());
  const platform::VideoState& v = platform::Video();
  std::string header = platform::SnapshotHeader();
  EXPECT_EQ(header.substr(header.find('\n') + 1),
            "mode 3 lines 350 blink on blockspec 08 border 38 palette "
            "00 38 07 3F 18 04 01 3B 00 38 07 3F 18 04 01 3B\n");
  EXPECT_FALSE(platform::CursorShown());
  EXPECT_EQ(std::memcmp(v.fonts[0], kMainFont, 3584), 0);
  EXPECT_EQ(std::memcmp(v.fonts[2], kSecondFont, 3584), 0);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(v.text[i * 2], 0x20);
    ASSERT_EQ(v.text[i * 2 + 1], 0x07);
  }
}

TEST(SetupScreenMode, LoadsTheSetupFontAloneUnderTheStandardPalette) {
  FreshMachine();
  SetupScreenMode();
  const platform::VideoState& v = platform::Video();
  std::string header = platform::SnapshotHeader();
  EXPECT_EQ(header.substr(header.find('\n') + 1),
            "mode 3 lines 350 blink on blockspec 00 border 00 palette "
            "00 01 02 03 04 05 14 07 38 39 3A 3B 3C 3D 3E 3F\n");
  EXPECT_TRUE(v.fontLoaded[0]);
  EXPECT_FALSE(v.fontLoaded[2]);
  EXPECT_EQ(std::memcmp(v.fonts[0], kSetupFont, 3584), 0);
  EXPECT_EQ(platform::NowMs(), 0u) << "no title, no wait";
}

}  // namespace
