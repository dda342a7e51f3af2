// The class strip and the leave-program dialog.
#include "shell/class_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "keyboard/key_reader.h"
#include "platform/cp866.h"
#include "platform/textmode.h"
#include "screen/title_fonts.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "shell/lesson_state.h"
#include "tests/support/sound_recorder.h"
#include "tests/support/test_support.h"

using namespace platform::literals;
using testing_support::FreshMachine;
using testing_support::FreshRecordingMachine;
using testing_support::Recording;
using testing_support::RowBytes;
using testing_support::RunUntilHaltF;

namespace {

void Start(const std::string& keys) {
  FreshMachine(keys);
  FillScreen();
  Session().giveUpLock = true;  // the main loop's state on this screen
}

}  // namespace

TEST(ChooseClass, StripPlateHintAndRowZero) {
  Recording rec;
  FreshRecordingMachine("Enter", rec);
  FillScreen();
  Session().giveUpLock = true;
  ASSERT_EQ(RunUntilHaltF([] { ChooseClass(); }), -1);
  ASSERT_EQ(rec.waits.size(), 1u);
  const auto& w = rec.waits[0];
  EXPECT_EQ(w.Bytes(6, 6, 69),
            "   5 Класс       6 Класс       7 Класс       8 класс       9 класс   "_866);
  EXPECT_EQ(w.Char(5, 5), 1);
  EXPECT_EQ(w.Char(7, 75), 4);
  for (int c = 7; c <= 17; ++c) EXPECT_EQ(w.Attr(6, c), 0x43) << c;
  EXPECT_EQ(w.Attr(6, 6), 0x20);
  EXPECT_EQ(w.Attr(6, 18), 0x20);
  // The plate: characters of the title image, all in attribute 1Ah.
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 35; ++c) {
      EXPECT_EQ(w.Char(12 + r, 23 + c), kTitleScreen[((5 + r) * 80 + 21 + c) * 2]) << r << "," << c;
      EXPECT_EQ(w.Attr(12 + r, 23 + c), 0x1A);
    }
  EXPECT_EQ(w.Attr(13, 58), 0x10) << "the box's shadow stays";
  EXPECT_EQ(
      w.Bytes(24, 0, 80),
      "              \x1B \x1A  -  Выбоp класса             Enter - Ввод класса              "_866);
  // Row 0: blanks in 20h, the digit pair and the word strip.
  EXPECT_EQ(w.Char(0, 33), 180);
  EXPECT_EQ(w.Char(0, 34), 181);
  EXPECT_EQ(w.Bytes(0, 37, 10), "\xBE\xBF\xC0\xC1\xC2\xC3\xC4\xC5\xC4\xC5");
  EXPECT_EQ(w.Char(0, 0), ' ');
  EXPECT_EQ(w.Attr(0, 79), 0x20);
  EXPECT_EQ(platform::CellAttr(6, 7), 0x20) << "no highlight after Enter";
}

TEST(ChooseClass, ArrowsWrapAndEnterSetsFilesAndCursors) {
  struct Case {
    const char* keys;
    int16_t start;
    int16_t classNumber;
  } cases[] = {
      {"Enter", 0, 5},
      {"Left\nEnter", 0, 9},
      {"Right\nEnter", 4, 5},
      {"Right Right\nEnter", 0, 7},
      {"Up Down \"x\"\nEnter", 2, 7},
      {"Enter", 3, 8},
  };
  for (const Case& c : cases) {
    Start(c.keys);
    Lesson().classIndex = c.start;
    for (int16_t& m : Lesson().menuCursor) m = 11;
    ASSERT_EQ(RunUntilHaltF([] { ChooseClass(); }), -1) << c.keys;
    EXPECT_EQ(Lesson().classNumber, c.classNumber) << c.keys;
    EXPECT_EQ(Lesson().classIndex, c.classNumber - 5);
    const std::string digit(1, static_cast<char>('0' + c.classNumber));
    EXPECT_EQ(Lesson().menuFileName, digit + "00.ovl");
    EXPECT_EQ(Lesson().lessonFileName, digit + "00.cod");
    for (int16_t m : Lesson().menuCursor) EXPECT_EQ(m, 4);
    EXPECT_EQ(platform::CellChar(0, 33), 180 + 2 * (c.classNumber - 5));
  }
}

TEST(ConfirmExit, EnterAtOnceLeavesTheProgram) {
  Recording rec;
  FreshRecordingMachine("Esc\nEnter", rec);
  FillScreen();
  Session().giveUpLock = true;
  CursorOff();
  EXPECT_EQ(RunUntilHaltF([] { ChooseClass(); }), 0);
  ASSERT_EQ(rec.waits.size(), 2u);
  const auto& w = rec.waits[1];
  EXPECT_EQ(w.Char(11, 27), 1);
  EXPECT_EQ(w.Char(17, 52), 4);
  EXPECT_EQ(w.Char(13, 27), 10);
  EXPECT_EQ(w.Char(13, 28), 11);
  EXPECT_EQ(w.Char(13, 29), 11);
  for (int c = 30; c <= 51; ++c) EXPECT_EQ(w.Char(13, c), 17) << c;
  EXPECT_EQ(w.Char(13, 52), 12);
  EXPECT_EQ(w.Bytes(12, 31, 19), "    Выход в DOS    "_866);
  EXPECT_EQ(w.Bytes(15, 31, 19), "Вы уверены ?   Да  "_866);
  EXPECT_EQ(w.Bytes(16, 31, 19), "               Нет "_866);
  for (int c = 29; c <= 50; ++c) EXPECT_EQ(w.Attr(12, c), 0x67) << c;
  EXPECT_EQ(w.Char(12, 51), 220);
  for (int c = 45; c <= 49; ++c) EXPECT_EQ(w.Attr(15, c), 0x43) << c;
  EXPECT_EQ(w.Attr(16, 45), 0x20);
  // Leaving: the plain DOS screen.
  EXPECT_EQ(platform::Video().mode, 3);
  EXPECT_EQ(platform::CellChar(12, 40), ' ');
  EXPECT_EQ(platform::CellAttr(12, 40), 0x07);
  EXPECT_TRUE(platform::CursorShown());
}

TEST(ConfirmExit, EveryKeyTogglesTheMark) {
  struct Case {
    const char* keys;
    int leaves;  // exit status, or -1 when the strip goes on (and Enter picks class 5)
  } cases[] = {
      {"Esc\n\"x\"\nEnter\nEnter", -1}, {"Esc\nDown\nEnter\nEnter", -1},
      {"Esc\n\"x\"\nF1\nEnter", 0},     {"Esc\nLeft\nRight\nEnter", 0},
      {"Esc\nEsc\nEnter\nEnter", -1},
  };
  for (const Case& c : cases) {
    Start(c.keys);
    EXPECT_EQ(RunUntilHaltF([] { ChooseClass(); }), c.leaves) << c.keys;
    if (c.leaves < 0) {
      EXPECT_EQ(Lesson().classNumber, 5) << c.keys;
      EXPECT_EQ(Screen().depth, 0) << c.keys;
    }
  }
}
