// The menu file's syntax, the boxes of the menu tree and the walk through it.
#include "shell/menu_tree.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/dosfile.h"
#include "platform/textmode.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "shell/lesson_state.h"
#include "tests/support/sound_recorder.h"
#include "tests/support/test_support.h"

using namespace platform::literals;
using testing_support::CountKind;
using testing_support::FreshMachine;
using testing_support::FreshRecordingMachine;
using testing_support::Recording;
using testing_support::RowBytes;
using testing_support::RunUntilHaltF;
using testing_support::SoundEvent;

namespace {

// Puts `text` (CP866, lines joined with CR LF) into the lesson buffer.
void LoadScript(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += lines[i] + (i + 1 < lines.size() ? "\r\n" : "");
  ScriptState& s = Script();
  s.buffer = text.empty() ? nullptr
                          : static_cast<uint8_t*>(AllocOrDie(static_cast<uint32_t>(text.size())));
  if (!text.empty()) std::memcpy(s.buffer, text.data(), text.size());
  s.length = static_cast<int32_t>(text.size());
  s.cursor = 1;
}

int Bells(const Recording& rec) {
  return CountKind(rec.sounds, SoundEvent::Bell);
}

std::vector<uint8_t> Snapshot() {
  return {platform::TextMemory(), platform::TextMemory() + platform::kTextBytes};
}

// The standard tree of these tests: a root of four lines under one title line,
// one of them leading to menu 3, one shown but skipped.
const std::vector<std::string> kTree = {
    "comment before the first menu",
    "[M0]",
    "Lessons.",
    "$.",
    "First lesson.500",
    "Into three.[M3]",
    "\x0B\x0B\x0B\x0B\x0B.",
    "Last one.",
    "#",
    "between menus",
    "[\x8C"
    "3]",     // Cyrillic М
    "Three",  // no ".": empty text, value "Three": one bell
    "$.",
    "Deep lesson.$10",
    "#",
};

void SetUpTree(const std::vector<std::string>& lines = kTree) {
  ResetMenuValues();
  LoadScript(lines);
  BuildMenuTree();
  ReleaseSection();
  for (int16_t& c : Lesson().menuCursor) c = 4;
  Session().giveUpLock = true;  // as the main loop keeps it outside lessons
}

}  // namespace

TEST(ParseNumber, StandardConversion) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"500", true, 500},  {"  12", true, 12}, {"-5", true, -5},  {"+7", true, 7},
      {"$1F4", true, 500}, {"$ff", true, 255}, {"0", true, 0},    {"99999", true, 99999},
      {"-$10", true, -16}, {" $A", true, 10},  {"", false, 0},    {"   ", false, 0},
      {"12 ", false, 0},   {"1a", false, 0},   {"$", false, 0},   {"-", false, 0},
      {"$G", false, 0},    {"5-", false, 0},   {"--5", false, 0}, {"1.5", false, 0},
  };
  for (const Case& c : cases) {
    int32_t v = -777;
    EXPECT_EQ(ParseNumber(c.text, v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(BuildMenuTree, ReadsHeadersLinesValuesAndSeparator) {
  Recording rec;
  FreshRecordingMachine("", rec);
  SetUpTree();
  const Menu& root = Menus().menus[0];
  ASSERT_TRUE(root.defined);
  ASSERT_EQ(root.count, 6);
  EXPECT_EQ(root.separator, 2);
  EXPECT_EQ(root.lines[1].text, "Lessons");
  EXPECT_EQ(root.lines[1].value, 10000);
  EXPECT_EQ(root.lines[2].text, "$");
  EXPECT_EQ(root.lines[3].text, "First lesson");
  EXPECT_EQ(root.lines[3].value, 10500);
  EXPECT_EQ(root.lines[4].value, 3);
  EXPECT_EQ(root.lines[6].value, 10000) << "an empty value is lesson 0";
  const Menu& three = Menus().menus[3];
  ASSERT_TRUE(three.defined);
  ASSERT_EQ(three.count, 3);
  EXPECT_EQ(three.lines[1].text, "");
  EXPECT_EQ(three.lines[1].value, 10000);
  EXPECT_EQ(three.lines[3].value, 10016);
  EXPECT_FALSE(Menus().menus[1].defined);
  EXPECT_EQ(Bells(rec), 1) << "only \"Three\" is not a number";
  EXPECT_EQ(MenuWidth(root), 12);
  EXPECT_EQ(MenuWidth(Menus().menus[1]), 0);
}

TEST(BuildMenuTree, BadNumbersAndLinesOutsideTheModel) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int bells;
    int menu;           // which menu to look at
    int count;          // its line count (-1: not defined)
    int32_t lastValue;  // value of its last line
  } cases[] = {
      {"bad header number", {"[Mx]", "a.1", "#"}, 1, 0, 1, 10001},
      {"empty header number", {"[M]", "a.1", "#"}, 1, 0, 1, 10001},
      {"header without ]", {"[M5", "a.1", "#"}, 1, 0, 1, 10001},
      {"hex header", {"[M$1D]", "a.1", "#"}, 0, 29, 1, 10001},
      {"menu number 30", {"[M30]", "a.[M1]", "#"}, 1, 0, -1, 0},
      {"negative menu number", {"[M-1]", "a.1", "#"}, 1, 0, -1, 0},
      {"bad submenu number", {"[M0]", "a.[Mx]", "#"}, 2, 0, 1, 0},
      {"submenu without ]", {"[M0]", "a.[M123", "#"}, 2, 0, 1, 0},
      {"bad lesson number", {"[M0]", "a.12x", "#"}, 1, 0, 1, 10000},
      {"negative lesson offset", {"[M0]", "a.-5", "#"}, 1, 0, 1, 10000},
      {"value cut to 5", {"[M0]", "a.1234567", "#"}, 0, 0, 1, 22345},
      {"text cut to 100", {"[M0]", std::string(120, 't') + ".7", "#"}, 0, 0, 1, 10007},
      {"second $ line dropped", {"[M0]", "t.", "$.", "a.", "$.", "b.2", "#"}, 1, 0, 4, 10002},
      {"menu ends at the script end", {"[M0]", "a.1", "b.2"}, 0, 0, 2, 10002},
      {"header on the last line", {"[M0]", "a.1", "#", "[M1]"}, 0, 1, -1, 0},
      {"redefinition replaces", {"[M0]", "a.1", "b.2", "#", "[M0]", "c.3", "#"}, 0, 0, 1, 10003},
  };
  for (const Case& c : cases) {
    Recording rec;
    FreshRecordingMachine("", rec);
    SetUpTree(c.lines);
    EXPECT_EQ(Bells(rec), c.bells) << c.what;
    const Menu& m = Menus().menus[c.menu];
    if (c.count < 0) {
      EXPECT_FALSE(m.defined) << c.what;
      continue;
    }
    ASSERT_TRUE(m.defined) << c.what;
    ASSERT_EQ(m.count, c.count) << c.what;
    EXPECT_EQ(m.lines[m.count].value, c.lastValue) << c.what;
    EXPECT_LE(m.lines[m.count].text.size(), 100u) << c.what;
  }
}

TEST(BuildMenuTree, MoreThan24LinesAreDroppedWithABellEach) {
  Recording rec;
  FreshRecordingMachine("", rec);
  std::vector<std::string> lines = {"[M0]", "t.", "$."};
  for (int i = 0; i < 25; ++i)
    lines.push_back("line " + std::to_string(i) + "." + std::to_string(i));
  lines.push_back("#");
  SetUpTree(lines);
  EXPECT_EQ(Menus().menus[0].count, 24);
  EXPECT_EQ(Menus().menus[0].lines[24].value, 10021);
  EXPECT_EQ(Bells(rec), 3);
}

TEST(MenuPopup, BoxLinesSeparatorTitleBarAndHighlight) {
  Recording rec;
  FreshRecordingMachine("Esc", rec);
  FillScreen();
  SetUpTree();
  int16_t cursor = 4;
  // Root width 12: X = (80 - 12) div 2 - 1 = 33.
  EXPECT_EQ(RunUntilHaltF([&] { EXPECT_FALSE(MenuPopup(0, 33, 2, cursor)); }), -1);
  ASSERT_EQ(rec.waits.size(), 1u);
  const auto& w = rec.waits[0];
  // Box: columns 33 to 50, rows 2 to 10 (six lines).
  EXPECT_EQ(w.Char(2, 33), 1);
  EXPECT_EQ(w.Char(2, 50), 2);
  EXPECT_EQ(w.Char(10, 33), 3);
  EXPECT_EQ(w.Char(10, 50), 4);
  EXPECT_EQ(w.Attr(11, 35), 0x10) << "the box has its shadow";
  EXPECT_EQ(w.Bytes(3, 36, 7), "Lessons");
  // Separator row 4 and the title bar above it.
  EXPECT_EQ(w.Char(4, 33), 10);
  EXPECT_EQ(w.Char(4, 34), 11);
  EXPECT_EQ(w.Char(4, 35), 11);
  for (int c = 36; c <= 49; ++c) EXPECT_EQ(w.Char(4, c), 17) << c;
  EXPECT_EQ(w.Char(4, 50), 12);
  for (int c = 35; c <= 48; ++c) EXPECT_EQ(w.Attr(3, c), 0x67) << c;
  EXPECT_EQ(w.Attr(3, 34), 0x20);
  EXPECT_EQ(w.Char(3, 49), 220);
  // An empty row, then the selectable lines from row 6; the bar on display row 4.
  EXPECT_EQ(w.Bytes(5, 34, 16), std::string(16, ' '));
  EXPECT_EQ(w.Bytes(6, 36, 12), "First lesson");
  EXPECT_EQ(w.Bytes(7, 36, 11), "Into three ");
  EXPECT_EQ(w.Char(8, 36), 11);
  EXPECT_EQ(w.Bytes(9, 36, 8), "Last one");
  for (int c = 35; c <= 48; ++c) EXPECT_EQ(w.Attr(6, c), 0x43) << c;
  EXPECT_EQ(w.Attr(6, 34), 0x20);
  EXPECT_EQ(w.Attr(6, 49), 0x20);
  EXPECT_EQ(w.Attr(7, 35), 0x20);
  EXPECT_EQ(cursor, 4);
  EXPECT_EQ(platform::CellAttr(6, 35), 0x20) << "the bar is removed after the key";
}

TEST(MenuPopup, KeysMoveWrapSkipAndChoose) {
  struct Case {
    const char* keys;
    int16_t start;
    bool chosen;
    int16_t cursor;
  } cases[] = {
      {"Enter", 4, true, 4},
      {"Enter", 2, true, 4},  // never above the first selectable row
      {"Down\nEnter", 4, true, 5},
      {"Down\nDown\nEnter", 4, true, 7},  // display row 6 starts with character 11
      {"Up\nEnter", 7, true, 5},          // and is skipped upwards as well
      {"Up\nEnter", 4, true, 7},          // wraps to the last line
      {"Down\nEnter", 7, true, 4},        // and back to the first
      {"Right\nEnter", 4, true, 4},       // a lesson line ignores Right
      {"Right", 5, true, 5},              // a submenu line takes it as Enter
      {"Left\nEsc", 4, false, 4},         // Left does nothing in the root
      {"F10\nHome\nEsc", 4, false, 4},
      {"Enter", 40, true, 7},  // a cursor beyond the menu comes back into it
  };
  for (const Case& c : cases) {
    FreshMachine(c.keys);
    SetUpTree();
    int16_t cursor = c.start;
    bool chosen = !c.chosen;
    EXPECT_EQ(RunUntilHaltF([&] { chosen = MenuPopup(0, 33, 2, cursor); }), -1) << c.keys;
    EXPECT_EQ(chosen, c.chosen) << c.keys;
    EXPECT_EQ(cursor, c.cursor) << c.keys << " from " << c.start;
  }
  // Left closes any menu but the root.
  FreshMachine("Left");
  SetUpTree();
  int16_t cursor = 4;
  bool chosen = true;
  EXPECT_EQ(RunUntilHaltF([&] { chosen = MenuPopup(3, 36, 5, cursor); }), -1);
  EXPECT_FALSE(chosen);
}

TEST(MenuPopup, RememberedCursorAgainstTheFirstSelectableRow) {
  struct Case {
    std::vector<std::string> lines;
    int16_t cursor;
  } cases[] = {
      {{"[M0]", "a.", "b.", "c.", "$.", "x.1", "y.2", "#"}, 6},  // three title lines
      {{"[M0]", "$.", "x.1", "y.2", "#"}, 4},                    // none: the second line
  };
  for (const Case& c : cases) {
    FreshMachine("Enter");
    SetUpTree(c.lines);
    int16_t cursor = 4;
    EXPECT_EQ(RunUntilHaltF([&] { EXPECT_TRUE(MenuPopup(0, 30, 2, cursor)); }), -1);
    EXPECT_EQ(cursor, c.cursor);
  }
}

TEST(MenuPopup, AMenuOfSkippedLinesDoesNotHang) {
  FreshMachine("Down\nUp\nEnter");
  SetUpTree({"[M0]", "t.", "$.",
             "\x0B"
             "a.1",
             "\x0B"
             "b.2",
             "#"});
  int16_t cursor = 4;
  EXPECT_EQ(RunUntilHaltF([&] { EXPECT_TRUE(MenuPopup(0, 30, 2, cursor)); }), -1);
  EXPECT_EQ(cursor, 4);
}

TEST(WalkMenuTree, ChoosesLessonsThroughSubmenusAndBack) {
  struct Case {
    const char* keys;
    int32_t result;
  } cases[] = {
      {"Enter", 500},
      {"Esc", kBackValue},
      {"Left\nEsc", kBackValue},
      {"Down Down\nEnter", 0},
      {"Down\nEnter\nDown Down\nEnter", 16},
      {"Down\nRight\nDown Down\nEnter", 16},
      {"Down\nEnter\nEsc\nUp\nEnter", 500},  // Esc closes only the submenu
      {"Down\nEnter\nLeft\nDown\nEnter", 0},
  };
  for (const Case& c : cases) {
    FreshMachine(c.keys);
    FillScreen();
    SetUpTree();
    const auto before = Snapshot();
    int32_t result = 0;
    EXPECT_EQ(RunUntilHaltF([&] { result = WalkMenuTree(); }), -1) << c.keys;
    EXPECT_EQ(result, c.result) << c.keys;
    EXPECT_EQ(Screen().depth, 0) << c.keys;
    // Only the hint line stays; every box is gone.
    const auto after = Snapshot();
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 24 * 160, after.begin())) << c.keys;
  }
}

TEST(WalkMenuTree, HintLineAndSubmenuPlacement) {
  Recording rec;
  FreshRecordingMachine("Down\nEnter\nEsc\nEsc", rec);
  FillScreen();
  SetUpTree();
  ASSERT_EQ(RunUntilHaltF([] { WalkMenuTree(); }), -1);
  EXPECT_EQ(
      RowBytes(24, 0, 80),
      "              \x18 \x19  -  Выбоp стpоки             Enter - Ввод стpоки              "_866);
  EXPECT_EQ(platform::CellAttr(24, 14), 0x23);
  EXPECT_EQ(platform::CellAttr(24, 17), 0x24);
  ASSERT_EQ(rec.waits.size(), 4u);
  // Menu 3 (width 11) opens at (36, 5): its separator on row 7, lines from row 9.
  const auto& sub = rec.waits[2];
  EXPECT_EQ(sub.Char(5, 36), 1);
  EXPECT_EQ(sub.Char(5, 52), 2) << "columns 36 to 36 + 11 + 5";
  EXPECT_EQ(sub.Char(7, 36), 10);
  EXPECT_EQ(sub.Bytes(9, 39, 11), "Deep lesson");
  EXPECT_EQ(sub.Attr(9, 38), 0x43);
  // After Esc the root shows its bar again on the remembered line.
  const auto& back = rec.waits[3];
  EXPECT_EQ(back.Char(5, 52), 0xDB) << "the submenu box is gone";
  EXPECT_EQ(back.Attr(7, 35), 0x43);
  EXPECT_EQ(Lesson().menuCursor[0], 5);
  EXPECT_EQ(Lesson().menuCursor[3], 4);
}

TEST(WalkMenuTree, StuffedRightKeysReopenTheRememberedPath) {
  FreshMachine("Enter");
  SetUpTree();
  Lesson().menuCursor[0] = 5;  // "Into three"
  Lesson().menuCursor[3] = 4;
  for (int i = 0; i < 3; ++i) StuffKey(0, 0x4D);
  int32_t result = 0;
  EXPECT_EQ(RunUntilHaltF([&] { result = WalkMenuTree(); }), -1);
  EXPECT_EQ(result, 16) << "Right opened menu 3; on its lesson line Right did nothing";
}

TEST(WalkMenuTree, MenusOutsideTheModelOnlyBell) {
  // A reference to an undefined menu, one out of range, and a menu that refers
  // to itself until the screen has no room for another box.
  Recording rec;
  // Refused, refused, then "self" five times until the sixth box has no room.
  FreshRecordingMachine(
      "Enter\nDown\nEnter\nDown\nEnter\nEnter\nEnter\nEnter\nEnter\nEnter\n"
      "Esc\nEsc\nEsc\nEsc\nEsc\nEsc",
      rec);
  SetUpTree({"[M0]", "t.", "$.", "nowhere.[M7]", "out.[M99]", "self.[M0]", "#"});
  int32_t result = 0;
  EXPECT_EQ(RunUntilHaltF([&] { result = WalkMenuTree(); }), -1);
  EXPECT_EQ(result, kBackValue);
  EXPECT_EQ(Bells(rec), 2 + 1) << "two refused references, then the box that does not fit";
  EXPECT_EQ(Screen().depth, 0);
  EXPECT_EQ(rec.waits.size(), 16u);
}

TEST(WalkMenuTree, BoxesAtTheScreenEdgeAreClipped) {
  Recording rec;
  FreshRecordingMachine("Enter\nEnter", rec);
  FillScreen();
  const std::string wide(70, 'w');
  SetUpTree({"[M0]", "t.", "$.", wide + ".[M1]", "#", "[M1]", "t.", "$.", wide + ".42", "#"});
  int32_t result = 0;
  EXPECT_EQ(RunUntilHaltF([&] { result = WalkMenuTree(); }), -1);
  EXPECT_EQ(result, 42);
  ASSERT_EQ(rec.waits.size(), 2u);
  // Root at X = 4: columns 4 to 79. The submenu at X = 7 is cut at column 79.
  EXPECT_EQ(rec.waits[0].Char(2, 79), 2);
  EXPECT_EQ(rec.waits[1].Char(5, 7), 1);
  EXPECT_EQ(rec.waits[1].Char(5, 79), 2);
  EXPECT_EQ(rec.waits[1].Char(9, 79), 6);
  EXPECT_EQ(rec.waits[1].Char(7, 79), 12);
  EXPECT_EQ(rec.waits[1].Bytes(9, 10, 69), std::string(69, 'w'));
  EXPECT_EQ(Bells(rec), 0);
}

TEST(WalkMenuTree, ABoxEndingLeftOfTheScreenWritesNothingOnTheRowsAbove) {
  // A root wider than the screen starts left of it (X = -11); a submenu one
  // column wide three columns further on ends left of column 0. Its band's
  // shadow (column -3 of row 6) and its divider's right joint (column -2 of
  // row 7) lie off the screen: they must not land on the rows above instead.
  Recording rec;
  FreshRecordingMachine("Enter\nEnter", rec);
  FillScreen();
  const std::string wide(100, 'w');
  SetUpTree({"[M0]", "t.", "$.", wide + ".[M1]", "#", "[M1]", "t.", "$.", "n.42", "#"});
  int32_t result = 0;
  EXPECT_EQ(RunUntilHaltF([&] { result = WalkMenuTree(); }), -1);
  EXPECT_EQ(result, 42);
  ASSERT_EQ(rec.waits.size(), 2u);
  EXPECT_EQ(rec.waits[1].Char(5, 77), rec.waits[0].Char(5, 77));
  EXPECT_EQ(rec.waits[1].Char(6, 78), rec.waits[0].Char(6, 78));
}

TEST(LoadMenuTree, MissingMenuFileEndsTheProgram) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/menu-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  Recording rec;
  FreshRecordingMachine("", rec);
  platform::SetProgramPath((fs::path(pattern) / "tutor").string());
  Lesson().menuFileName = "700.ovl";
  FillScreen();
  EXPECT_EQ(RunUntilHaltF([] { (void)LoadMenuTree(); }), 1);
  EXPECT_EQ(RowBytes(0, 0, 13), "Нету 700.ovl!"_866);
  EXPECT_EQ(platform::CellAttr(0, 0), 0x07);
  EXPECT_EQ(RowBytes(1, 0, 80), std::string(80, ' '));
  EXPECT_EQ(Bells(rec), 1);
  platform::SetProgramPath("");
  fs::remove_all(pattern);
}
