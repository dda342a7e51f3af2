// The key table file, ReadKeyCode with its F1 viewer and Esc give-up dialog, the
// chirp, and the keyboard-buffer operations.
#include "keyboard/key_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bioskey.h"
#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/dosfile.h"
#include "platform/dosmem.h"
#include "platform/textmode.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "shell/results_rows.h"
#include "shell/results_viewer.h"
#include "tests/support/sound_recorder.h"
#include "tests/support/test_support.h"

using namespace platform::literals;
using testing_support::FreshMachine;
using testing_support::FreshRecordingMachine;
using testing_support::Recording;
using testing_support::RunUntilHaltF;

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Snapshot() {
  return {platform::TextMemory(), platform::TextMemory() + platform::kTextBytes};
}

void Scribble() {
  FillScreen();
  for (int c = 0; c < 80; ++c) platform::PutCell(12, c, static_cast<uint8_t>('a' + c % 26), 0x20);
}

// ---------------------------------------------------------------- key table file

class KeyTableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshMachine();
    char pattern[] = "/tmp/keytab-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "prog");
    fs::create_directories(root_ / "cwd");
    oldCwd_ = fs::current_path();
    fs::current_path(root_ / "cwd");
    platform::SetProgramPath((root_ / "prog" / "tutor").string());
  }
  void TearDown() override {
    fs::current_path(oldCwd_);
    fs::remove_all(root_);
    platform::SetProgramPath("");
  }
  void WriteTable(const fs::path& dir, size_t size) {
    FILE* f = std::fopen((dir / "russ_key.tab").string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (size_t i = 0; i < size; ++i) std::fputc(static_cast<int>((i * 7 + 3) & 0xFF), f);
    std::fclose(f);
  }
  fs::path root_, oldCwd_;
};

TEST_F(KeyTableFile, LoadsAllThreePlanesFromTheProgramDirectory) {
  WriteTable(root_ / "prog", 800);  // bytes past the table are not read
  EXPECT_EQ(RunUntilHaltF([] { LoadKeyTable(); }), -1);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(Kbd().keyTable[i], (i * 7 + 3) & 0xFF) << i;
}

TEST_F(KeyTableFile, MissingOrShortTableEndsTheProgram) {
  struct {
    const char* name;
    bool inProgramDir, inCurrentDir;
    size_t size;
  } cases[] = {{"missing", false, false, 768},
               {"only in the current directory", false, true, 768},
               {"short", true, false, 767},
               {"empty", true, false, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    FreshMachine();
    fs::remove(root_ / "prog" / "russ_key.tab");
    fs::remove(root_ / "cwd" / "russ_key.tab");
    if (k.inProgramDir) WriteTable(root_ / "prog", k.size);
    if (k.inCurrentDir) WriteTable(root_ / "cwd", k.size);
    platform::GotoXY(5, 3);
    EXPECT_EQ(RunUntilHaltF([] { LoadKeyTable(); }), 1);
    const std::string msg = "Keyboard not installed!  (Run program INSTALL.EXE)";
    EXPECT_EQ(testing_support::RowBytes(2, 4, static_cast<int>(msg.size())), msg);
    EXPECT_EQ(platform::WhereX(), 5 + static_cast<int>(msg.size()));  // no line end
    EXPECT_EQ(platform::WhereY(), 3);
  }
}

TEST_F(KeyTableFile, TooLittleMemoryEndsTheProgram) {
  WriteTable(root_ / "prog", 768);
  struct {
    size_t heap;
    int status;
  } cases[] = {{99999, 1}, {100000, -1}};
  for (const auto& k : cases) {
    FreshMachine();
    platform::SetHeapSize(k.heap);
    EXPECT_EQ(RunUntilHaltF([] { LoadKeyTable(); }), k.status) << k.heap;
    EXPECT_EQ(testing_support::RowBytes(0, 0, 16),
              k.status == 1 ? "No enough memory" : std::string(16, ' '));
  }
}

// ---------------------------------------------------------------- ReadKeyCode

TEST(ReadKeyCode, PlainAndExtendedKeys) {
  struct {
    const char* script;
    uint16_t code;
    uint8_t scan;
  } cases[] = {{"Enter", 13, 0x1C},      {"Backspace", 8, 0x0E}, {"Space", 32, 0x39},
               {"\"a\"", 'a', 0x1E},     {"Left", 587, 0x4B},    {"Right", 589, 0x4D},
               {"Home", 583, 0x47},      {"End", 591, 0x4F},     {"Del", 595, 0x53},
               {"Up", 584, 0x48},        {"Down", 592, 0x50},    {"F10", 580, 0x44},
               {"key:30:E4", 0xE4, 0x30}};
  for (const auto& k : cases) {
    FreshMachine(k.script);
    EXPECT_EQ(ReadKeyCode(), k.code) << k.script;
    EXPECT_EQ(Kbd().lastScanCode, k.scan) << k.script;
  }
}

TEST(ReadKeyCode, EscUnderTheLockIsAnOrdinaryKey) {
  Recording rec;
  FreshRecordingMachine("Esc", rec);
  Scribble();
  auto before = Snapshot();
  Session().giveUpLock = true;
  EXPECT_EQ(ReadKeyCode(), 27);
  EXPECT_FALSE(Session().abortFlag);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(rec.waits.size(), 1u);  // no dialog waited for a key
}

TEST(ReadKeyCode, GiveUpDialogAnswers) {
  struct {
    const char* script;
    bool abortBefore;
    uint16_t code;
    bool abortAfter;
    uint8_t scan;
  } cases[] = {
      {"Esc\nEnter", false, 27, true, 0x01},             // Enter at once: "Да"
      {"Esc\nDown\nEnter", true, 0, false, 0},           // one key moves the mark to "Нет"
      {"Esc\n\"x\"\nUp\nEnter", false, 27, true, 0x01},  // two keys bring it back
      {"Esc\nF1\nEnter", false, 0, false, 0},            // F1 is just another key here
      {"Esc\nEsc\nEnter", false, 0, false, 0},           // and so is Esc
      {"Esc Down Down Down Enter", false, 0, false, 0},  // keys typed ahead count the same
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.script);
    Recording rec;
    FreshRecordingMachine(k.script, rec);
    Scribble();
    auto before = Snapshot();
    Session().abortFlag = k.abortBefore;
    EXPECT_EQ(ReadKeyCode(), k.code);
    EXPECT_EQ(Session().abortFlag, k.abortAfter);
    EXPECT_EQ(Kbd().lastScanCode, k.scan);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Screen().depth, 0);
    EXPECT_EQ(platform::BiosKeysWaiting(), 0);
  }
}

TEST(ReadKeyCode, GiveUpDialogLayoutAndMark) {
  Recording rec;
  FreshRecordingMachine("Esc\nDown\nDown\nEnter", rec);
  Scribble();
  EXPECT_EQ(ReadKeyCode(), 27);
  ASSERT_EQ(rec.waits.size(), 4u);
  const auto& d = rec.waits[1];  // the dialog waiting for its first key
  EXPECT_EQ(d.Char(7, 27), 1);
  EXPECT_EQ(d.Char(13, 51), 4);
  EXPECT_EQ(d.Bytes(8, 31, 19), std::string("      Отказ        "_866));
  for (int c = 29; c <= 49; ++c) EXPECT_EQ(d.Attr(8, c), 0x67) << c;
  EXPECT_EQ(d.Attr(8, 28), 0x20);
  EXPECT_EQ(d.Attr(8, 50), 0x20);
  EXPECT_EQ(d.Char(8, 50), 0xDC);
  EXPECT_EQ(d.Char(9, 27), 0x0A);
  EXPECT_EQ(d.Char(9, 28), 0x0B);
  EXPECT_EQ(d.Char(9, 29), 0x0B);
  for (int c = 30; c <= 50; ++c) EXPECT_EQ(d.Char(9, c), 0x11) << c;
  EXPECT_EQ(d.Char(9, 51), 0x0C);
  EXPECT_EQ(d.Bytes(11, 31, 19), std::string("Вы уверены ?   Да  "_866));
  EXPECT_EQ(d.Bytes(12, 31, 19), std::string("               Нет "_866));
  // The shadow of the box.
  EXPECT_EQ(d.Attr(14, 29), 0x10);
  EXPECT_EQ(d.Attr(8, 52), 0x10);
  // The mark: "Да" first, then "Нет", then "Да" again.
  const int markedRow[] = {11, 12, 11};
  for (int w = 1; w <= 3; ++w)
    for (int c = 45; c <= 49; ++c) {
      EXPECT_EQ(rec.waits[w].Attr(markedRow[w - 1], c), 0x43) << w;
      EXPECT_EQ(rec.waits[w].Attr(23 - markedRow[w - 1], c), 0x20) << w;
    }
}

TEST(ReadKeyCode, GiveUpDialogHidesAVisibleCursorInsideIt) {
  struct {
    bool visible;
    int row, col;
    bool shownInDialog, shownAfter;
  } cases[] = {{true, 10, 30, false, true},
               {true, 7, 51, false, true},
               {true, 14, 30, true, true},
               {true, 10, 52, true, true},
               {false, 10, 30, false, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.visible << " " << k.row << "," << k.col);
    Recording rec;
    FreshRecordingMachine("Esc\nDown\nEnter", rec);
    if (k.visible)
      CursorOn();
    else
      CursorOff();
    platform::SetCursorPos(k.row, k.col);
    EXPECT_EQ(ReadKeyCode(), 0);
    ASSERT_GE(rec.waits.size(), 2u);
    EXPECT_EQ(rec.waits[1].cursorShown, k.shownInDialog);
    EXPECT_EQ(platform::CursorShown(), k.shownAfter);
    EXPECT_EQ(Screen().cursorVisible, k.shownAfter ? 1 : 0);
  }
}

// ---------------------------------------------------------------- results log viewer

std::string HintChars(int index) {
  const std::string escape =
      std::string(15, ' ') + std::string("Escape - Выход"_866) + std::string(13, ' ');
  const std::string moving = " - " + std::string("перемещение по тексту"_866);
  switch (index) {
    case 0:
      return std::string(53, ' ') + std::string("Escape - Выход"_866) + std::string(13, ' ');
    case 1:
      return std::string(12, ' ') + " \x18" + moving + escape;
    case 2:
      return std::string(12, ' ') + " \x19" + moving + escape;
    default:
      return std::string(10, ' ') + " \x18 \x19" + moving + escape;
  }
}

void FillLog(int rows) {
  Results().rows.clear();
  for (int i = 1; i <= rows; ++i) {
    std::string r = "row " + std::to_string(i);
    r += std::string(45 - r.size(), '.');
    r += "|Q" + std::to_string(i);
    Results().rows.push_back(r);
  }
}

TEST(ResultsLog, F1ShowsTheLogAndGivesBackTheScreen) {
  Recording rec;
  FreshRecordingMachine("F1\nEsc", rec);
  FillLog(2);
  Scribble();
  CursorOn();
  auto before = Snapshot();
  EXPECT_EQ(ReadKeyCode(), kKeyF1);
  EXPECT_EQ(Kbd().lastScanCode, 0x3B);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(platform::CursorShown());
  ASSERT_EQ(rec.waits.size(), 2u);
  const auto& v = rec.waits[1];
  EXPECT_FALSE(v.cursorShown);
  const std::string header = "K\xB3" + std::string("Задание"_866) + std::string(37, ' ') + "\xB3" +
                             std::string("вопpосы"_866) + "\xB3 " + std::string("буквы"_866) +
                             " \xB3 " + std::string("знаки"_866) + " \xB3" +
                             std::string("слитно"_866) + " \x1E\x16";
  ASSERT_EQ(header.size(), 80u);
  EXPECT_EQ(v.Bytes(0, 0, 80), header);
  for (int c = 0; c < 80; ++c) EXPECT_EQ(v.Attr(0, c), 0x20);
  // One blank goes in before the 46th character.
  EXPECT_EQ(v.Bytes(1, 0, 80), "row 1" + std::string(40, '.') + " |Q1" + std::string(31, ' '));
  EXPECT_EQ(v.Bytes(2, 0, 49), "row 2" + std::string(40, '.') + " |Q2");
  std::string empty(80, ' ');
  for (int c : {1, 46, 54, 62, 70, 78}) empty[c] = '\xB3';
  for (int r = 3; r <= 23; ++r) EXPECT_EQ(v.Bytes(r, 0, 80), empty) << r;
  for (int r = 1; r <= 23; ++r)
    for (int c = 0; c < 80; ++c) ASSERT_EQ(v.Attr(r, c), 0x43);
  EXPECT_EQ(v.Bytes(24, 0, 80), HintChars(0));
  EXPECT_EQ(v.Attr(24, 53), 0x23);  // "Escape" highlighted
  EXPECT_EQ(v.Attr(24, 60), 0x24);
}

TEST(ResultsLog, HintIndexAndScrollingFollowTheRowCount) {
  struct {
    int rows;
    const char* script;              // keys after F1; each line is one wait of the viewer
    std::vector<int> hints;          // the hint index at each wait of the viewer
    std::vector<int> firstRowShown;  // the log row on screen row 1 at each wait (0: empty)
    int topAfter;
  } cases[] = {
      {0, "Down\nEsc", {0, 0}, {0, 0}, 1},
      {23, "Down\nUp\nEsc", {0, 0, 0}, {1, 1, 1}, 1},
      {24, "Down\nDown\nEsc", {2, 1, 1}, {1, 2, 2}, 2},
      {30, "Down\nDown\nUp\nUp\nUp\nEsc", {2, 3, 3, 3, 2, 2}, {1, 2, 3, 2, 1, 1}, 1},
      {30, "Down\nF1\nEsc", {2, 3, 3}, {1, 2, 2}, 2},  // F1 inside opens no second viewer
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.rows << " rows: " << k.script);
    Recording rec;
    FreshRecordingMachine(std::string("F1\n") + k.script, rec);
    FillLog(k.rows);
    EXPECT_EQ(ReadKeyCode(), kKeyF1);
    ASSERT_EQ(rec.waits.size(), k.hints.size() + 1);
    for (size_t w = 0; w < k.hints.size(); ++w) {
      const auto& v = rec.waits[w + 1];
      EXPECT_EQ(v.Bytes(24, 0, 80), HintChars(k.hints[w])) << "wait " << w;
      const std::string first = v.Bytes(1, 0, 8);
      if (k.firstRowShown[w] == 0) {
        EXPECT_EQ(first, " \xB3      ") << "wait " << w;
      } else {
        EXPECT_EQ(first.substr(0, 4 + std::to_string(k.firstRowShown[w]).size() + 1),
                  "row " + std::to_string(k.firstRowShown[w]) + ".")
            << "wait " << w;
      }
    }
    EXPECT_EQ(ViewerTop(), k.topAfter);
    EXPECT_EQ(Screen().depth, 0);
  }
}

TEST(ResultsLog, LastRowAtTheBottomAfterOneDownWith24Rows) {
  Recording rec;
  FreshRecordingMachine("F1\nDown\nEsc", rec);
  FillLog(24);
  ReadKeyCode();
  ASSERT_EQ(rec.waits.size(), 3u);
  EXPECT_EQ(rec.waits[2].Bytes(23, 0, 7), "row 24.");
  EXPECT_EQ(rec.waits[1].Bytes(23, 0, 7), "row 23.");
}

TEST(ResultsLog, ViewerReopensWhereItWasLeft) {
  Recording rec;
  FreshRecordingMachine("F1\nDown\nDown\nEsc\nF1\nEsc", rec);
  FillLog(40);
  EXPECT_EQ(ReadKeyCode(), kKeyF1);
  EXPECT_EQ(ReadKeyCode(), kKeyF1);
  ASSERT_EQ(rec.waits.size(), 6u);
  EXPECT_EQ(rec.waits[5].Bytes(1, 0, 6), "row 3.");
}

// ---------------------------------------------------------------- chirp

std::vector<unsigned> Chirps(int count, unsigned pauseMs) {
  Recording rec;
  FreshRecordingMachine("", rec);
  platform::DelayMs(1000);  // well after the program started
  for (int i = 0; i < count; ++i) {
    Chirp();
    platform::DelayMs(pauseMs);
  }
  return testing_support::ChirpStarts(rec.sounds);
}

TEST(Chirp, FiftyOneRisingStepsOfOneMillisecondThenSilence) {
  Recording rec;
  FreshRecordingMachine("", rec);
  platform::DelayMs(1000);
  Chirp();
  ASSERT_EQ(rec.sounds.size(), 52u);
  for (unsigned s = 0; s <= 50; ++s) {
    EXPECT_EQ(rec.sounds[s].kind, testing_support::SoundEvent::Tone);
    EXPECT_EQ(rec.sounds[s].hz, 250 + 2 * s);
    EXPECT_EQ(rec.sounds[s].ms, 1000 + s);
  }
  EXPECT_EQ(rec.sounds[51].kind, testing_support::SoundEvent::Silence);
  EXPECT_EQ(Kbd().chirpTick, static_cast<uint16_t>(platform::TimerTicks()));
}

TEST(Chirp, QuickSuccessionRisesAndWrapsAfter1950) {
  std::vector<unsigned> expected;
  for (unsigned f = 250; f <= 1950; f += 100) expected.push_back(f);
  expected.push_back(250);
  expected.push_back(350);
  EXPECT_EQ(Chirps(20, 0), expected);
  EXPECT_EQ(Chirps(3, 50), (std::vector<unsigned>{250, 350, 450}));
}

TEST(Chirp, APauseStartsAgainAt250) {
  EXPECT_EQ(Chirps(3, 300), (std::vector<unsigned>{250, 250, 250}));
}

TEST(Chirp, TickDifferenceIsTakenModulo65536) {
  Recording rec;
  FreshRecordingMachine("", rec);
  // Move the clock to timer tick 65537: its low 16 bits are 1.
  uint64_t ms = (65537ull * 65536000ull + 1193181ull) / 1193182ull;
  platform::DelayMs(static_cast<unsigned>(ms));
  ASSERT_EQ(platform::TimerTicks() & 0xFFFF, 1u);
  Kbd().chirpTick = 0xFFFF;  // two ticks before, across the wrap
  Kbd().chirpFrequency = 650;
  Chirp();
  EXPECT_EQ(testing_support::ChirpStarts(rec.sounds), (std::vector<unsigned>{750}));
}

// ---------------------------------------------------------------- keyboard buffer

TEST(KeyboardBuffer, FlushDiscardsAndStuffFeeds) {
  FreshMachine("Enter");
  for (int i = 0; i < 5; ++i) platform::BiosStoreKey('a', 0x1E);
  FlushKeyboard();
  EXPECT_EQ(platform::BiosKeysWaiting(), 0);
  for (int i = 0; i < 3; ++i) StuffKey(0, 0x4D);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadKeyCode(), kKeyRight);
  EXPECT_EQ(ReadKeyCode(), kKeyEnter);  // from the script, once the stuffed keys are gone
  for (int i = 0; i < 20; ++i) StuffKey(0, 0x4D);
  EXPECT_EQ(platform::BiosKeysWaiting(), 15);  // a full buffer refuses silently
}

}  // namespace
