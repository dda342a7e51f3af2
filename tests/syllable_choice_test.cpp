// The syllable-choice exercise (O): the page screens cell for cell, the shuffle,
// Left and Right, verdicts and counters, paging with task numbers, give-up, and
// bodies outside the data model.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "exercises/exercises.h"
#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "platform/cp866.h"
#include "platform/random.h"
#include "platform/textmode.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "shell/lesson_state.h"
#include "tests/support/exercise_screens.h"
#include "tests/support/refusal_notice.h"
#include "tests/support/sound_recorder.h"
#include "tests/support/test_support.h"

using namespace platform::literals;
using exercise_screens::Cells;
using exercise_screens::Expected;
using exercise_screens::Lines;
using exercise_screens::LoadScript;
using exercise_screens::RestOfScript;
using testing_support::CountKind;
using testing_support::FreshRecordingMachine;
using testing_support::Recording;
using testing_support::SoundEvent;
using testing_support::WaitShot;

namespace {

const std::string kHint = std::string(14, ' ') + "~\x1B \x1A" + std::string("~ - выбор слога"_866) +
                          std::string(16, ' ') + std::string("~Enter~ - ввод ответа"_866) +
                          std::string(14, ' ');
const std::string kPrompt(" Нажмите <Enter> "_866);

// The order of the page's lines after the shuffle, replaying the draws the
// exercise makes: k exchanges, each of a and b != a.
std::vector<int> ShuffledOrder(uint64_t seed, int n) {
  platform::SeedRandom(seed);
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  if (n < 2) return order;
  const int k = platform::RandomInt(n);
  for (int i = 0; i < k; ++i) {
    const int a = 1 + platform::RandomInt(n);
    int b;
    do b = 1 + platform::RandomInt(n);
    while (b == a);
    std::swap(order[static_cast<size_t>(a - 1)], order[static_cast<size_t>(b - 1)]);
  }
  return order;
}

uint64_t SeedKeepingOrder(int n) {
  for (uint64_t seed = 1;; ++seed) {
    std::vector<int> order = ShuffledOrder(seed, n);
    bool same = true;
    for (int i = 0; i < n; ++i) same = same && order[static_cast<size_t>(i)] == i;
    if (same) return seed;
  }
}

void Start(Recording& rec, const std::string& keys, const std::string& script, uint64_t seed,
           int16_t task = 1) {
  FreshRecordingMachine(keys, rec);
  FillScreen();
  LoadScript(script);
  Score().taskNumber = task;
  Session().taskPrefix = std::to_string(task) + ". ";
  Session().taskIndent = std::string(Session().taskPrefix.size(), ' ');
  platform::SeedRandom(seed);
}

std::string Keys(const std::vector<std::string>& bursts) {
  std::string s;
  for (const auto& b : bursts) s += b + "\n";
  return s;
}

std::string Repeat(const std::string& burst, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += burst + "\n";
  return s;
}

const std::vector<std::string> kThreeLines = {"Pick one",    "$", "1 [ab]c[de]", "2 x[y]z[w]",
                                              "3 [p][q][r]", "#", "@T"};

}  // namespace

// One page of three lines: the first screen, a moved highlight, the verdicts and
// the end box, cell for cell.
TEST(SyllableChoice, ScreensOfOnePageCellForCell) {
  Recording rec;
  Start(rec, Keys({"Right", "Enter", "Left", "Enter", "Left", "Enter", "Enter"}),
        Lines(kThreeLines), SeedKeepingOrder(3));
  const Cells background = exercise_screens::ScreenNow();
  SyllableChoice();
  ASSERT_EQ(rec.waits.size(), 7u);

  // s = 1, sw = 12 (" 1. Pick one"); rows = 2; left width 5; tw = 3 + 5 + 8 = 16;
  // Wd = 16, H = 3, C = 31, R = 8, sShift = 2, tShift = 0.
  Expected page(background);
  page.Hint(24, kHint);
  page.Box(29, 7, 49, 13);
  page.Chars(9, 30, 48, 11);
  page.Char(9, 29, 10);
  page.Char(9, 49, 12);
  page.Text(8, 33, " 1. Pick one", 0x67);
  page.Attr(8, 31, 47, 0x67);
  page.Char(8, 48, 220);
  page.Chars(9, 32, 48, 17);
  page.Text(11, 31, "abcde", 0x20);
  page.Text(12, 31, "xyzw", 0x20);
  page.Text(11, 44, "pqr", 0x20);

  Expected first = page;
  first.Attr(11, 31, 32, 0x43);
  EXPECT_SCREEN(first.cells(), rec.waits[0].text);
  Expected moved = page;
  moved.Attr(11, 34, 35, 0x43);
  EXPECT_SCREEN(moved.cells(), rec.waits[1].text);

  Expected second = page;
  second.Attr(11, 34, 35, 0x25);  // choice 2 of a line whose right number is 1
  second.Attr(12, 32, 32, 0x43);
  EXPECT_SCREEN(second.cells(), rec.waits[2].text);

  Expected end = page;
  end.Attr(11, 34, 35, 0x25);
  end.Attr(12, 34, 34, 0x23);  // Left from the first choice wraps to choice 2: right
  end.Attr(11, 46, 46, 0x23);  // and to choice 3 of three: right
  end.Box(29, 13, 49, 16);
  end.Chars(13, 30, 48, 11);
  end.Char(13, 29, 10);
  end.Char(13, 49, 12);
  end.Text(15, 31, kPrompt, 0x43);  // C + (16 - 17) div 2 = 31
  EXPECT_SCREEN(end.cells(), rec.waits[6].text);

  EXPECT_EQ(Score().questionsGiven, 3);
  EXPECT_EQ(Score().questionsRight, 2);
  EXPECT_EQ(Score().taskNumber, 1);
  EXPECT_EQ(RestOfScript(), "@T");
  // The page's screen is gone again; the hint stays.
  Expected after(background);
  after.Hint(24, kHint);
  EXPECT_SCREEN(after.cells(), exercise_screens::ScreenNow());
}

// The shuffle moves whole lines; the lines are asked in screen order.
TEST(SyllableChoice, ShuffledLinesAreAskedInScreenOrder) {
  const std::string texts[3] = {"abcde", "xyzw", "pqr"};
  int moved = 0;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    const std::vector<int> order = ShuffledOrder(seed, 3);
    moved += order[0] != 0 || order[1] != 1;
    Recording rec;
    Start(rec, Repeat("Enter", 4), Lines(kThreeLines), seed);
    SyllableChoice();
    const int leftWidth =
        static_cast<int>(std::max(texts[order[0]].size(), texts[order[1]].size()));
    const int tw = std::max(12, static_cast<int>(texts[order[2]].size()) + leftWidth + 8);
    const int C = (80 - tw) / 2 - 1;
    const int tShift = tw < 12 ? (12 - tw) / 2 : 0;
    const WaitShot& w = rec.waits[0];
    EXPECT_EQ(w.Bytes(11, C + tShift, 5).substr(0, texts[order[0]].size()), texts[order[0]])
        << seed;
    EXPECT_EQ(w.Bytes(12, C + tShift, 5).substr(0, texts[order[1]].size()), texts[order[1]])
        << seed;
    EXPECT_EQ(w.Bytes(11, C + tShift + leftWidth + 8, 5).substr(0, texts[order[2]].size()),
              texts[order[2]])
        << seed;
    // Enter takes choice 1 everywhere: only the line whose right number is 1 is right.
    EXPECT_EQ(Score().questionsGiven, 3) << seed;
    EXPECT_EQ(Score().questionsRight, 1) << seed;
    // The first asked line is the top left one; its first choice starts at
    // position 1, 2 or 1 of "abcde", "xyzw", "pqr".
    const int firstPos[3] = {1, 2, 1};
    EXPECT_EQ(w.Attr(11, C + tShift + firstPos[order[0]] - 1), 0x43) << seed;
  }
  EXPECT_GT(moved, 0) << "no seed moved a line";
}

// Left and Right wrap; other keys leave the highlight; F1 shows the log and
// comes back to the same line.
TEST(SyllableChoice, HighlightMovesAndWraps) {
  struct Case {
    std::vector<std::string> keys;
    int chosen;  // 1..3 on the line "[p][q][r]"
  } cases[] = {
      {{"Enter"}, 1},
      {{"Left", "Enter"}, 3},
      {{"Right", "Right", "Right", "Enter"}, 1},
      {{"Right", "Right", "Enter"}, 3},
      {{"Up", "Down", "\"k\"", "Home", "Enter"}, 1},
      {{"Right", "F1", "Esc", "Enter"}, 2},
  };
  for (const Case& c : cases) {
    Recording rec;
    std::vector<std::string> keys = c.keys;
    keys.push_back("Enter");
    Start(rec, Keys(keys), Lines({"Pick", "$", "2 [p][q][r]", "#"}), 1);
    SyllableChoice();
    // s = 1, sw = 8; one line: tw = 3, Wd = 8, H = 2, C = 35, R = 9, tShift = 2;
    // the line is row 12 from column 37.
    const WaitShot& end = rec.waits.back();
    for (int p = 1; p <= 3; ++p)
      EXPECT_EQ(end.Attr(12, 36 + p), p == c.chosen ? (p == 2 ? 0x23 : 0x25) : 0x20)
          << c.chosen << " " << p;
    EXPECT_EQ(Score().questionsRight, c.chosen == 2 ? 1 : 0);
  }
}

// Right numbers and choices that can never be right, and empty choices.
TEST(SyllableChoice, NumbersAndChoicesOutsideTheLine) {
  struct Case {
    const char* line;
    std::vector<std::string> keys;
    int right;  // questionsRight
    int bells;
  } cases[] = {
      {"0 [a][b]", {"Enter"}, 0, 0},           {"3 [a][b]", {"Right", "Right", "Enter"}, 0, 0},
      {"x [a][b]", {"Enter"}, 0, 1},           {"-1 [a][b]", {"Enter"}, 0, 0},
      {"99999 [a][b]", {"Enter"}, 0, 1},       {"+2 [a][b]", {"Right", "Enter"}, 1, 0},
      {"2 a[]b[c]", {"Right", "Enter"}, 1, 0},
  };
  for (const Case& c : cases) {
    Recording rec;
    std::vector<std::string> keys = c.keys;
    keys.push_back("Enter");
    Start(rec, Keys(keys), Lines({"Pick", "$", c.line, "#"}), 1);
    SyllableChoice();
    EXPECT_EQ(Score().questionsGiven, 1) << c.line;
    EXPECT_EQ(Score().questionsRight, c.right) << c.line;
    EXPECT_EQ(CountKind(rec.sounds, SoundEvent::Bell), c.bells) << c.line;
  }
}

TEST(SyllableChoice, EmptyBracketsHighlightNothing) {
  Recording rec;
  Start(rec, Keys({"Enter", "Enter"}), Lines({"Pick", "$", "2 a[]b[c]", "#"}), 1);
  SyllableChoice();
  // Text "abc", Wd = 8, C = 35, tShift = (8 - 3) div 2 = 2: row 12 from column 37.
  for (int c = 30; c < 50; ++c) EXPECT_NE(rec.waits[0].Attr(12, c), 0x43) << c;
  for (int c = 30; c < 50; ++c) EXPECT_NE(rec.waits[1].Attr(12, c), 0x25) << c;
  EXPECT_EQ(rec.waits[1].Bytes(12, 37, 3), "abc");
}

// 30 lines with a one-line statement: pages of 23 (12 left, 11 right) and 7,
// each with its own number.
TEST(SyllableChoice, LongListsArePaged) {
  std::vector<std::string> body = {"Pick", "$"};
  for (int i = 0; i < 30; ++i)
    body.push_back("1 [" + std::string(1, static_cast<char>('a' + i % 26)) + "]");
  body.push_back("#");
  Recording rec;
  Start(rec, Repeat("Enter", 23 + 1 + 7 + 1), Lines(body), 1, 4);
  SyllableChoice();
  ASSERT_EQ(rec.waits.size(), 32u);
  // Page 1: rows 12, H = 13, R = (24 - 13) div 2 - 2 = 3; the statement " 4. Pick"
  // (sw 8) against tw = 1 + 1 + 8 = 10: C = 34, sShift = 1.
  const WaitShot& p1 = rec.waits[0];
  EXPECT_EQ(p1.Bytes(3, 35, 8), " 4. Pick");
  for (int y = 1; y <= 12; ++y) EXPECT_NE(p1.Char(3 + 1 + 1 + y, 34), ' ') << "left row " << y;
  for (int y = 1; y <= 11; ++y) EXPECT_NE(p1.Char(3 + 1 + 1 + y, 34 + 9), ' ') << "right row " << y;
  EXPECT_EQ(p1.Char(17, 43), ' ') << "the right column has 11 lines";
  // Page 2: 7 lines, rows 4, H = 5, R = 7; the number 5 over the 4.
  const WaitShot& p2 = rec.waits[24];
  EXPECT_EQ(p2.Bytes(7, 35, 8), " 5. Pick");
  EXPECT_EQ(Score().questionsGiven, 30);
  EXPECT_EQ(Score().questionsRight, 30);
  EXPECT_EQ(Score().taskNumber, 5);
}

// A list of exactly 2 x (12 - s) + 1 lines and then `#`: the `#` is met on a
// further page without lines, shown with the next number and the end box.
TEST(SyllableChoice, FullPageThenEndMarkerShowsAnEmptyPage) {
  std::vector<std::string> body = {"Pick", "$"};
  for (int i = 0; i < 23; ++i) body.push_back("1 [a]");
  body.push_back("#");
  Recording rec;
  Start(rec, Repeat("Enter", 23 + 1 + 1), Lines(body), 1);
  SyllableChoice();
  ASSERT_EQ(rec.waits.size(), 25u);
  // The empty page: s = 1, H = 1, sw = 8, Wd = 8, C = 35, R = 9; the end box at rows
  // 12..15 with the prompt on row 14 from C + (8 - 17) div 2 = 31.
  const WaitShot& empty = rec.waits[24];
  EXPECT_EQ(empty.Bytes(9, 35, 8), " 2. Pick");
  EXPECT_EQ(empty.Bytes(14, 31, 17), kPrompt);
  EXPECT_EQ(Score().taskNumber, 2);
  EXPECT_EQ(Score().questionsGiven, 23);
}

// A give-up on the second line: the first is counted, the second is not; no end
// box; the page's screen goes; the number goes on unless the page was the last.
TEST(SyllableChoice, GiveUpEndsTheExercise) {
  struct Case {
    int lines;
    int16_t taskAfter;
  } cases[] = {{3, 1}, {30, 2}};
  for (const Case& c : cases) {
    std::vector<std::string> body = {"Pick", "$"};
    for (int i = 0; i < c.lines; ++i) body.push_back("1 [a][b]");
    body.push_back("#");
    Recording rec;
    Start(rec, Keys({"Enter", "Esc", "Enter"}), Lines(body), 1);
    FillScreen();
    const Cells before = exercise_screens::ScreenNow();
    SyllableChoice();
    EXPECT_TRUE(Session().abortFlag);
    EXPECT_EQ(Score().questionsGiven, 1) << c.lines;
    EXPECT_EQ(Score().questionsRight, 1) << c.lines;
    EXPECT_EQ(Score().taskNumber, c.taskAfter) << c.lines;
    Expected after(before);
    after.Hint(24, kHint);
    EXPECT_SCREEN(after.cells(), exercise_screens::ScreenNow());
  }
}

// A body that gives no page at all is refused: the notice until Enter, nothing
// counted, the task number kept, and the screen as it was (no hint row).
TEST(SyllableChoice, BodyWithoutAPageIsRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> body;
  } cases[] = {
      {"no body at all", {}},
      {"statement only", {"Pick", "more"}},
      {"the $ line is the script's last", {"Pick", "$"}},
  };
  for (const Case& c : cases) {
    Recording rec;
    Start(rec, refusal_notice::kKeys, Lines(c.body), 1);
    const Cells before = exercise_screens::ScreenNow();
    SyllableChoice();
    ASSERT_EQ(static_cast<int>(rec.waits.size()), refusal_notice::kWaits) << c.what;
    for (const auto& w : rec.waits)
      EXPECT_TRUE(refusal_notice::ShowsNotice(w.text, refusal_notice::Kind::Empty)) << c.what;
    EXPECT_EQ(CountKind(rec.sounds, SoundEvent::Bell), 0) << c.what;
    EXPECT_EQ(Score().questionsGiven, 0) << c.what;
    EXPECT_EQ(Score().questionsRight, 0) << c.what;
    EXPECT_EQ(Score().taskNumber, 1) << c.what;
    EXPECT_FALSE(Session().abortFlag) << c.what;
    EXPECT_FALSE(Session().giveUpLock) << c.what;
    EXPECT_TRUE(AtScriptEnd()) << c.what;
    EXPECT_SCREEN(before, exercise_screens::ScreenNow());
  }
}

// Bodies outside the data model.
TEST(SyllableChoice, BodiesOutsideTheDataModel) {
  std::string fortyOne;
  for (int i = 0; i < 41; ++i) fortyOne += "[a]";
  struct Case {
    const char* what;
    std::vector<std::string> body;
    std::string keys;
    int given, right, bells, waits;
  } cases[] = {
      {"a line without choices is not asked",
       {"Pick", "$", "1 plain", "1 [a]", "#"},
       Keys({"Enter", "Enter"}),
       1,
       1,
       0,
       2},
      {"a line without a number",
       {"Pick", "$", "[a][b]", "#"},
       Keys({"Enter", "Enter"}),
       1,
       0,
       1,
       2},
      {"the script ends after a full page",
       {"P",     "$",     "1 [a]", "1 [a]", "1 [a]", "1 [a]", "1 [a]", "1 [a]", "1 [a]",
        "1 [a]", "1 [a]", "1 [a]", "1 [a]", "1 [a]", "1 [a]", "1 [a]", "1 [a]", "1 [a]",
        "1 [a]", "1 [a]", "1 [a]", "1 [a]", "1 [a]", "1 [a]", "1 [a]"},
       Repeat("Enter", 24),
       23,
       23,
       0,
       24},
      {"the script ends without #",
       {"Pick", "$", "1 [a]", "1 [b]"},
       Repeat("Enter", 3),
       2,
       2,
       0,
       3},
      // Right from choice 40 wraps to 1: the 41st is shown but cannot be taken.
      {"41 choices",
       {"Pick", "$", "41 " + fortyOne, "#"},
       Keys({"Left", "Enter", "Enter"}),
       1,
       0,
       0,
       3},
      {"40th choice",
       {"Pick", "$", "40 " + fortyOne, "#"},
       Keys({"Left", "Enter", "Enter"}),
       1,
       1,
       0,
       3},
      // A `[` without `]` runs to the end of the line.
      {"unclosed bracket",
       {"Pick", "$", "2 [a] [bc", "#"},
       Keys({"Right", "Enter", "Enter"}),
       1,
       1,
       0,
       3},
  };
  for (const Case& c : cases) {
    Recording rec;
    Start(rec, c.keys, Lines(c.body), 1);
    SyllableChoice();
    EXPECT_EQ(Score().questionsGiven, c.given) << c.what;
    EXPECT_EQ(Score().questionsRight, c.right) << c.what;
    EXPECT_EQ(CountKind(rec.sounds, SoundEvent::Bell), c.bells) << c.what;
    EXPECT_EQ(static_cast<int>(rec.waits.size()), c.waits) << c.what;
  }
}

TEST(SyllableChoice, UnclosedBracketHighlightsToTheEnd) {
  Recording rec;
  Start(rec, Keys({"Right", "Enter", "Enter"}), Lines({"Pick", "$", "2 [a] [bc", "#"}), 1);
  SyllableChoice();
  // Text "a bc" (4), Wd = 8, C = 35, tShift = 2: row 12 from column 37.
  const WaitShot& moved = rec.waits[1];
  EXPECT_EQ(moved.Bytes(12, 37, 4), "a bc");
  EXPECT_EQ(moved.Attr(12, 39), 0x43);
  EXPECT_EQ(moved.Attr(12, 40), 0x43);
  EXPECT_EQ(moved.Attr(12, 41), 0x20);
}

// More than five statement lines keep the first five; lines wider than the screen
// are cut at the box's inner edge, which stays on the screen.
TEST(SyllableChoice, TallStatementsAndWideLinesAreClipped) {
  {
    Recording rec;
    Start(rec, Keys({"Enter", "Enter"}),
          Lines({"s1", "s2", "s3", "s4", "s5", "s6", "s7", "$", "1 [a]", "#"}), 1);
    SyllableChoice();
    // s = 5, H = 6, R = 7; the panel rows 7..11, the divider row 12.
    const WaitShot& w = rec.waits[0];
    // Wd = 6, C = 36.
    EXPECT_EQ(w.Bytes(7, 36, 6), " 1. s1");
    EXPECT_EQ(w.Bytes(11, 36, 6), "    s5");
    EXPECT_EQ(w.Bytes(12, 37, 6), std::string(6, '\x11'));
    EXPECT_EQ(w.Char(12, 40), 17);
  }
  {
    Recording rec;
    Start(rec, Keys({"Enter", "Enter", "Enter"}),
          Lines({"Pick", "$", "1 [" + std::string(60, 'a') + "]",
                 "1 [" + std::string(60, 'b') + "]", "#"}),
          1);
    SyllableChoice();
    // Wd = 74: C = 2, the frame from column 0 to column 78; the right line cut at 76.
    const WaitShot& w = rec.waits[0];
    EXPECT_EQ(w.Char(8, 0), 1);
    EXPECT_EQ(w.Char(8, 78), 2);
    EXPECT_TRUE(w.Char(12, 76) == 'a' || w.Char(12, 76) == 'b');
    EXPECT_EQ(w.Char(12, 77), ' ');
    EXPECT_EQ(Score().questionsGiven, 2);
  }
}
