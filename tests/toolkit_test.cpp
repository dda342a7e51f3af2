// The text-screen toolkit: boxes and their shadows, the saved-screen stack, the
// hint line, feedback texts, the background, allocation failure, padding.
#include "screen/toolkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "keyboard/key_reader.h"
#include "platform/bioskey.h"
#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/dosmem.h"
#include "platform/textmode.h"
#include "session/session.h"
#include "tests/support/sound_recorder.h"
#include "tests/support/test_support.h"

using namespace platform::literals;
using platform::CellAttr;
using platform::CellChar;
using testing_support::FreshMachine;

namespace {

void FillWith(uint8_t ch, uint8_t attr) {
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) platform::PutCell(r, c, ch, attr);
}

std::vector<uint8_t> Snapshot() {
  return {platform::TextMemory(), platform::TextMemory() + platform::kTextBytes};
}

struct Probe {
  int row, col;
  uint8_t attr;  // expected attribute; the character must stay 'x' unless inside the box
};

struct BoxCase {
  const char* name;
  ToolkitVariant variant;
  uint8_t underAttr;  // attribute of the cells under the box and its shadow
  int l, t, r, b;
  std::vector<Probe> probes;
};

void PrintTo(const BoxCase& k, std::ostream* os) {
  *os << k.name;
}

class BoxShadow : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxShadow, ShadowLiesWhereExpected) {
  const BoxCase& k = GetParam();
  FreshMachine();
  ResetScreenState(k.variant);
  FillWith('x', k.underAttr);
  DrawBox(k.l, k.t, k.r, k.b, 4);
  for (const Probe& p : k.probes) {
    SCOPED_TRACE(testing::Message() << k.name << " cell " << p.row << "," << p.col);
    EXPECT_EQ(CellAttr(p.row, p.col), p.attr);
    EXPECT_EQ(CellChar(p.row, p.col), 'x');  // only attributes change under a shadow
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, BoxShadow,
    ::testing::Values(
        // An ordinary box: one row below, two columns right, starting two columns in.
        BoxCase{"plain",
                ToolkitVariant::Tutor,
                0x21,
                10,
                5,
                20,
                10,
                {{11, 11, 0x21},
                 {11, 12, 0x10},
                 {11, 22, 0x10},
                 {11, 23, 0x21},
                 {5, 21, 0x21},
                 {6, 21, 0x10},
                 {6, 22, 0x10},
                 {10, 22, 0x10},
                 {6, 23, 0x21},
                 {12, 15, 0x21}}},
        // Bottom row 24: no bottom shadow, but the right shadow reaches row 24.
        BoxCase{"bottom24",
                ToolkitVariant::Tutor,
                0x21,
                10,
                20,
                30,
                24,
                {{24, 31, 0x10}, {24, 32, 0x10}, {20, 31, 0x21}, {21, 32, 0x10}}},
        // The setup programs stop the right shadow at row 23.
        BoxCase{"bottom24setup",
                ToolkitVariant::Setup,
                0x07,
                10,
                20,
                30,
                24,
                {{24, 31, 0x07}, {24, 32, 0x07}, {23, 31, 0x10}, {23, 32, 0x10}}},
        BoxCase{"setupBottom23",
                ToolkitVariant::Setup,
                0x07,
                10,
                20,
                30,
                23,
                {{24, 12, 0x10}, {24, 32, 0x10}, {24, 31, 0x10}, {24, 11, 0x07}, {23, 31, 0x10}}},
        // Right column 79: no right shadow; the bottom shadow is clipped at column 79.
        BoxCase{"right79",
                ToolkitVariant::Tutor,
                0x21,
                70,
                5,
                79,
                10,
                {{11, 71, 0x21}, {11, 72, 0x10}, {11, 79, 0x10}}},
        // Right column 78: a one-column right shadow in column 79.
        BoxCase{"right78",
                ToolkitVariant::Tutor,
                0x21,
                70,
                5,
                78,
                10,
                {{5, 79, 0x21}, {6, 79, 0x10}, {10, 79, 0x10}, {11, 79, 0x10}, {11, 71, 0x21}}},
        // Cells of the second font (bit 3) keep that font in the shadow.
        BoxCase{"secondFont",
                ToolkitVariant::Tutor,
                0x2B,
                10,
                5,
                20,
                10,
                {{11, 12, 0x09}, {11, 22, 0x09}, {6, 21, 0x09}, {11, 11, 0x2B}}},
        // The setup programs always use 10h.
        BoxCase{"setupBit3",
                ToolkitVariant::Setup,
                0x0F,
                10,
                5,
                20,
                10,
                {{11, 12, 0x10}, {6, 22, 0x10}, {11, 23, 0x0F}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(DrawBox, FrameGlyphsAndClearedInside) {
  struct {
    int style;
    uint8_t tl, tr, bl, br, ls, rs, te, be;
  } frames[] = {{0, 0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xB3, 0xC4, 0xC4},
                {1, 0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xBA, 0xCD, 0xCD},
                {2, 0xD6, 0xB7, 0xD3, 0xBD, 0xBA, 0xBA, 0xC4, 0xC4},
                {3, 0xD5, 0xB8, 0xD4, 0xBE, 0xB3, 0xB3, 0xCD, 0xCD},
                {4, 1, 2, 3, 4, 5, 6, 7, 8}};
  for (auto variant : {ToolkitVariant::Tutor, ToolkitVariant::Setup}) {
    const uint8_t boxAttr = variant == ToolkitVariant::Tutor ? 0x20 : 0x70;
    for (const auto& f : frames) {
      SCOPED_TRACE(f.style);
      FreshMachine();
      ResetScreenState(variant);
      FillWith('x', 0x21);
      DrawBox(5, 3, 15, 8, static_cast<int16_t>(f.style));
      EXPECT_EQ(CellChar(3, 5), f.tl);
      EXPECT_EQ(CellChar(3, 15), f.tr);
      EXPECT_EQ(CellChar(8, 5), f.bl);
      EXPECT_EQ(CellChar(8, 15), f.br);
      EXPECT_EQ(CellChar(5, 5), f.ls);
      EXPECT_EQ(CellChar(5, 15), f.rs);
      EXPECT_EQ(CellChar(3, 9), f.te);
      EXPECT_EQ(CellChar(8, 9), f.be);
      for (int r = 3; r <= 8; ++r)
        for (int c = 5; c <= 15; ++c) {
          EXPECT_EQ(CellAttr(r, c), boxAttr);
          if (r > 3 && r < 8 && c > 5 && c < 15) {
            EXPECT_EQ(CellChar(r, c), ' ');
          }
        }
    }
  }
}

TEST(DrawBox, BoxesOffTheScreenAreClipped) {
  FreshMachine();
  FillWith('x', 0x21);
  DrawBox(-5, -3, 90, 30, 4);
  DrawBox(75, 20, 200, 100, 9);  // unknown style: drawn in the panel frame
  EXPECT_EQ(CellChar(0, 0), ' ');
  EXPECT_EQ(CellAttr(24, 79), 0x20);
  EXPECT_EQ(CellChar(20, 75), 1);
}

TEST(OpenBox, TutorDrawsAtOnce) {
  FreshMachine();
  FillScreen();
  OpenBox(10, 5, 50, 15, 4);
  auto opened = Snapshot();
  FillScreen();
  DrawBox(10, 5, 50, 15, 4);
  EXPECT_EQ(opened, Snapshot());
  EXPECT_EQ(platform::NowMs(), 0u);
}

TEST(OpenBox, SetupBoxGrowsFromTheCentre) {
  struct {
    const char* script;
    int l, t, r, b;
    uint64_t ms;  // 2 ms per growth step
    int keysLeft;
  } cases[] = {
      {"", 10, 5, 50, 15, 38, 0},               // 19 steps until the left side reaches column 10
      {"", 30, 2, 34, 22, 18, 0},               // 9 steps until the bottom reaches row 22
      {"", 40, 10, 40, 10, 2, 0},               // one cell: the first box already covers it
      {"wait:0 Enter", 10, 5, 50, 15, 2, 1},    // a key at once: drawn completely after one step
      {"wait:10 Enter", 10, 5, 50, 15, 10, 1},  // a key during the growth stops it there
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.script);
    FreshMachine(k.script);
    ResetScreenState(ToolkitVariant::Setup);
    FillScreen();
    OpenBox(static_cast<int16_t>(k.l), static_cast<int16_t>(k.t), static_cast<int16_t>(k.r),
            static_cast<int16_t>(k.b), 1);
    auto opened = Snapshot();
    EXPECT_EQ(platform::NowMs(), k.ms);
    EXPECT_EQ(platform::BiosKeysWaiting(), k.keysLeft);
    FillScreen();
    DrawBox(static_cast<int16_t>(k.l), static_cast<int16_t>(k.t), static_cast<int16_t>(k.r),
            static_cast<int16_t>(k.b), 1);
    auto expected = Snapshot();
    EXPECT_EQ(opened, expected) << testing_support::SideBySide(expected.data(), opened.data());
  }
}

TEST(SavedScreens, FifteenSavesAndRestoresGiveBackEveryScreen) {
  FreshMachine();
  std::vector<std::vector<uint8_t>> screens;
  for (int i = 0; i < 15; ++i) {
    FillWith(static_cast<uint8_t>('A' + i), static_cast<uint8_t>(0x10 + i));
    platform::PutCell(i, i, 0x0E, 0xA3);
    screens.push_back(Snapshot());
    SaveScreen();
  }
  EXPECT_EQ(Screen().depth, 15);
  FillWith('z', 0x07);
  for (int i = 14; i >= 0; --i) {
    RestoreScreen();
    EXPECT_EQ(Snapshot(), screens[i]) << "restore " << i;
  }
  EXPECT_EQ(Screen().depth, 0);
  RestoreScreen();  // unbalanced: nothing happens
  EXPECT_EQ(Snapshot(), screens[0]);
  EXPECT_EQ(Screen().depth, 0);
}

TEST(SavedScreens, SixteenthSaveRingsThreeBellsAndEnds) {
  testing_support::Recording rec;
  testing_support::FreshRecordingMachine("", rec);
  for (int i = 0; i < 15; ++i) SaveScreen();
  FillWith('q', 0x21);
  auto before = Snapshot();
  EXPECT_EQ(testing_support::RunUntilHaltF([] { SaveScreen(); }), 1);
  EXPECT_EQ(testing_support::CountKind(rec.sounds, testing_support::SoundEvent::Bell), 3);
  EXPECT_EQ(Snapshot(), before);  // no message: the bells write no cell
  EXPECT_EQ(testing_support::LastHaltText(),
            "tutor: more than 15 screens saved at once; the lesson data nests too deep\n");
}

TEST(HintLine, TildesSwitchTheHighlight) {
  struct {
    ToolkitVariant variant;
    uint8_t plain, high;
  } variants[] = {{ToolkitVariant::Tutor, 0x24, 0x23}, {ToolkitVariant::Setup, 0x70, 0x7F}};
  for (const auto& v : variants) {
    FreshMachine();
    ResetScreenState(v.variant);
    FillWith('x', 0x21);
    ShowHintLine(24, "~Enter~ ok ~Esc");  // odd tilde count: the rest stays highlighted
    const std::string expectChars = "Enter ok Esc";
    EXPECT_EQ(testing_support::RowBytes(24, 0, 12), expectChars);
    const std::string kinds = "HHHHHPPPPHHH";
    for (int c = 0; c < 12; ++c)
      EXPECT_EQ(CellAttr(24, c), kinds[c] == 'H' ? v.high : v.plain) << c;
    EXPECT_EQ(CellChar(24, 12), 'x');  // nothing beyond the text is touched
    EXPECT_EQ(CellAttr(24, 12), 0x21);
    EXPECT_EQ(CellChar(23, 0), 'x');
  }
}

TEST(HintLine, EightyCellsRepaintTheRowAndLongerTextsStopThere) {
  FreshMachine();
  FillWith('x', 0x21);
  std::string text = "~F1~" + std::string(78, '.');  // 80 cells
  ShowHintLine(23, text + "overflow");
  for (int c = 0; c < 80; ++c) EXPECT_NE(CellChar(23, c), 'x');
  EXPECT_EQ(CellAttr(23, 1), 0x23);
  EXPECT_EQ(CellAttr(23, 2), 0x24);
  EXPECT_EQ(CellChar(24, 0), 'x');
}

TEST(FeedbackText, PraiseAndScoldCarryThePupilName) {
  FreshMachine();
  Session().pupilName = "Маша"_866;
  EXPECT_EQ(FeedbackText(true), std::string(" Молодец, Маша! Так деpжать! "_866));
  EXPECT_EQ(FeedbackText(false), std::string(" Ошибка, Маша. Не спешите! "_866));
  // The p of деpжать is the Latin letter, as the program has always shown it.
  EXPECT_NE(FeedbackText(true).find("\xA4\xA5p\xA6"), std::string::npos);
}

TEST(FeedbackText, SilentWithAWaitingKeyOrAfterGivingUp) {
  FreshMachine();
  Session().abortFlag = true;
  EXPECT_EQ(FeedbackText(true), "");
  EXPECT_EQ(FeedbackText(false), "");
  FreshMachine();
  platform::BiosStoreKey(13, 0x1C);
  EXPECT_EQ(FeedbackText(true), "");
  EXPECT_EQ(platform::BiosKeysWaiting(), 1);  // looked at, not taken
}

TEST(Background, FillRowAndFillScreen) {
  for (auto [variant, attr] : {std::pair{ToolkitVariant::Tutor, uint8_t{0x21}},
                               std::pair{ToolkitVariant::Setup, uint8_t{0x08}}}) {
    FreshMachine();
    ResetScreenState(variant);
    FillWith('x', 0x07);
    FillRow(3);
    for (int c = 0; c < 80; ++c) {
      EXPECT_EQ(CellChar(3, c), 0xDB);
      EXPECT_EQ(CellAttr(3, c), attr);
    }
    EXPECT_EQ(CellChar(2, 0), 'x');
    EXPECT_EQ(CellChar(4, 79), 'x');
    FillRow(25);  // off the screen: nothing
    FillScreen();
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c)
        ASSERT_EQ(CellAttr(r, c) * 256 + CellChar(r, c), attr * 256 + 0xDB);
  }
}

TEST(Cursor, OffAndOn) {
  FreshMachine();
  CursorOff();
  EXPECT_EQ(Screen().cursorVisible, 0);
  EXPECT_EQ(platform::Video().cursorStart, 0x20);
  EXPECT_FALSE(platform::CursorShown());
  CursorOn();
  EXPECT_EQ(Screen().cursorVisible, 1);
  EXPECT_EQ(platform::Video().cursorStart, 6);
  EXPECT_EQ(platform::Video().cursorEnd, 7);
  EXPECT_TRUE(platform::CursorShown());
}

TEST(AllocOrDie, GivesBlocksWhileMemoryLasts) {
  FreshMachine();
  platform::SetHeapSize(1024);
  void* p = AllocOrDie(500);
  ASSERT_NE(p, nullptr);
  std::memset(p, 0xAB, 500);
  EXPECT_GE(platform::HeapUsed(), 500u);
}

TEST(AllocOrDie, EndsWithAMessageWhenMemoryRunsOut) {
  testing_support::Recording rec;
  testing_support::FreshRecordingMachine("", rec);
  platform::SetHeapSize(1024);
  FillWith('x', 0x21);
  EXPECT_EQ(testing_support::RunUntilHaltF([] { AllocOrDie(2000); }), 1);
  EXPECT_EQ(testing_support::RowBytes(0, 0, 16), "No free memory! ");
  EXPECT_EQ(testing_support::LastHaltText().rfind("tutor: out of memory: 2000 bytes asked for", 0),
            0u)
      << testing_support::LastHaltText();
  EXPECT_EQ(CellAttr(0, 0), 0x07);
  EXPECT_EQ(testing_support::RowBytes(23, 0, 3), "   ");  // the window was cleared
  EXPECT_EQ(testing_support::RowBytes(24, 0, 3), "xxx");  // the bottom row kept
  EXPECT_EQ(testing_support::CountKind(rec.sounds, testing_support::SoundEvent::Bell), 1);
}

TEST(PadRight, AppendsBlanksUpToTheWidth) {
  struct {
    const char* text;
    int width;
    const char* expected;
  } cases[] = {{"ab", 5, "ab   "}, {"ab", 2, "ab"}, {"abc", 1, "abc"},
               {"", 0, ""},        {"", 3, "   "},  {"abc", -4, "abc"}};
  for (const auto& k : cases) {
    std::string s = k.text;
    PadRight(s, static_cast<int16_t>(k.width));
    EXPECT_EQ(s, k.expected) << k.text << " " << k.width;
  }
  std::string big;
  PadRight(big, 1000);
  EXPECT_EQ(big.size(), 255u);
}

}  // namespace

TEST(DrawDivider, JointsAtTheEndsLineBetweenCharactersOnly) {
  testing_support::FreshMachine();
  platform::PutCell(5, 9, 'x', 0x43);
  DrawDivider(5, 10, 20);
  EXPECT_EQ(platform::CellChar(5, 9), 'x');
  EXPECT_EQ(platform::CellChar(5, 10), 0x0A);
  for (int c = 11; c < 20; ++c) EXPECT_EQ(platform::CellChar(5, c), 0x0B) << c;
  EXPECT_EQ(platform::CellChar(5, 20), 0x0C);
  EXPECT_EQ(platform::CellAttr(5, 9), 0x43);
  EXPECT_EQ(platform::CellAttr(5, 15), 0x07) << "attributes stay";
  // Off the screen: only the cells on it are written.
  DrawDivider(7, -2, 85);
  EXPECT_EQ(platform::CellChar(7, 0), 0x0B);
  EXPECT_EQ(platform::CellChar(7, 79), 0x0B);
  DrawDivider(25, 0, 10);  // a row below the screen writes nothing
}

TEST(DrawTitleBand, BandColourShadowRightAndBelowWithinTheColumns) {
  testing_support::FreshMachine();
  FillWith('.', 0x20);
  DrawTitleBand(3, 3, 10, 20, kShadowOnBottom);
  for (int r = 3; r <= 5; ++r) {
    EXPECT_EQ(CellAttr(r, 9), 0x20) << r;
    for (int c = 10; c <= 20; ++c) EXPECT_EQ(CellAttr(r, c), 0x67) << r << "," << c;
    EXPECT_EQ(CellChar(r, 15), '.') << "the band's text stays";
    EXPECT_EQ(CellAttr(r, 21), 0x20) << "the shadow changes characters only";
  }
  EXPECT_EQ(CellChar(3, 21), 220);
  EXPECT_EQ(CellChar(4, 21), 219);
  EXPECT_EQ(CellChar(5, 21), 219);
  EXPECT_EQ(CellChar(6, 10), '.');
  for (int c = 11; c <= 21; ++c) EXPECT_EQ(CellChar(6, c), 18) << c;
  EXPECT_EQ(CellChar(6, 22), '.');

  // No rows: only the shadow along the row, glyph 17 unless told otherwise.
  DrawTitleBand(8, 0, 10, 20);
  EXPECT_EQ(CellAttr(8, 15), 0x20);
  EXPECT_EQ(CellChar(8, 21), 17);

  // Clipped to columns 31..39 (a box cut at column 40): nothing on its frame.
  DrawTitleBand(12, 1, 30, 45, kShadowOnDivider, 31, 39);
  EXPECT_EQ(CellAttr(12, 30), 0x20);
  EXPECT_EQ(CellAttr(12, 31), 0x67);
  EXPECT_EQ(CellAttr(12, 39), 0x67);
  EXPECT_EQ(CellAttr(12, 40), 0x20);
  EXPECT_EQ(CellChar(12, 46), '.') << "the half block right of the band is outside";
  EXPECT_EQ(CellChar(13, 31), 17);
  EXPECT_EQ(CellChar(13, 39), 17);
  EXPECT_EQ(CellChar(13, 40), '.');

  // At the screen's edges nothing is written past them.
  DrawTitleBand(24, 2, 70, 79);
  EXPECT_EQ(CellAttr(24, 79), 0x67);
}
