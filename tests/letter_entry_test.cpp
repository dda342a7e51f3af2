// The letter-entry exercise (W) run on a lesson body with typed keys: the box,
// the places being asked with their help rows, the coloured answers, the end
// box, pages, the counters, give-up, and bodies that do not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exercises/exercises.h"
#include "exercises/typing_common.h"
#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "platform/random.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "tests/support/exercise_fixture.h"
#include "tests/support/refusal_notice.h"

using namespace exercise_fixture;
using testing_support::RunUntilHaltF;

namespace {

const std::string kGap = "\x0E\x0F";
const std::string kJoin = "\x17";

int RunLetterEntry() {
  return RunUntilHaltF([] { LetterEntry(Score().joinsGiven); });
}

// One text line, so no shuffle and no right column. The statement "1. Вставьте
// букву." is 18 wide; the line "по<|>дороге м<О>л<О>ко" becomes 18 characters
// with its marks, 21 with its 3 blanks (G = 3) in front; the width is the line
// and G free columns after it: Wd = 24, C = 27, R = 9.
class OneLine : public ::testing::Test {
 protected:
  void SetUp() override {
    fe_ = &Start({"Вставьте букву.", "$", "по<|>дороге м<О>л<О>ко", "#", "after"},
                 "Space\n\"О\"\nEnter\n\"А\"\nEnter\nEnter\n");
    before_ = Now();
    ASSERT_EQ(RunLetterEntry(), -1);
  }
  RecordingFrontEnd* fe_ = nullptr;
  Cells before_;
};

constexpr int C = 27, R = 9, Wd = 24, textRow = 12;

TEST_F(OneLine, BoxAndStatementPanel) {
  ASSERT_EQ(fe_->screens.size(), 6u);
  const Cells& s = fe_->screens[0];
  // Frame style 4 from column C-3 to C+Wd+2, rows R-1 to R+H+3.
  EXPECT_EQ(Ch(s, R - 1, C - 3), 0x01);
  EXPECT_EQ(Ch(s, R - 1, C + Wd + 2), 0x02);
  EXPECT_EQ(Ch(s, R + 4, C - 3), 0x03);
  EXPECT_EQ(Ch(s, R + 4, C + Wd + 2), 0x04);
  // Statement row: the panel in 67h with the statement centred over the text,
  // its shadow right of it.
  EXPECT_EQ(Chars(s, R, C - 1, Wd + 3),
            " " + std::string(3, ' ') + Cp("1. Вставьте букву.") + std::string(3, ' ') + " \xDC");
  EXPECT_EQ(Attrs(s, R, C - 1, Wd + 2), AttrRuns({{0x67, Wd + 2}}));
  EXPECT_EQ(At(s, R, C + Wd + 1), 0x20);
  // The divider under the panel with the panel's shadow on it.
  EXPECT_EQ(Chars(s, R + 1, C - 3, Wd + 6), "\x0A\x0B\x0B" + std::string(Wd + 2, '\x11') + "\x0C");
  EXPECT_EQ(Chars(s, R + 2, C - 2, Wd + 4), std::string(Wd + 4, ' '));
}

TEST_F(OneLine, JoinPlaceAskedWithItsHelp) {
  const Cells& s = fe_->screens[0];
  // The line from column C with its G blanks; the join mark blinks at the place
  // (column C+5) while ReadSignKey waits.
  EXPECT_EQ(Chars(s, textRow, C, 21),
            Cp("   по") + kJoin + Cp("дороге м") + kGap + Cp("л") + kGap + Cp("ко"));
  EXPECT_EQ(At(s, textRow, C + 5), 0xA3);
  EXPECT_EQ(At(s, textRow, C + 6), 0x20);
  EXPECT_EQ(Chars(s, 23, 0, 80), std::string(80, '\xDB'));
  EXPECT_EQ(Chars(s, 24, 0, 80), HintChars(typing::LetterEntryJoinHelp()));
  EXPECT_EQ(At(s, 24, 7), 0x23);  // "Пробел" highlighted
  EXPECT_EQ(At(s, 24, 0), 0x24);
}

TEST_F(OneLine, LetterGapAskedWithItsHelp) {
  const Cells& s = fe_->screens[1];
  // Separate spelling answered right: a blank in 23h.
  EXPECT_EQ(Ch(s, textRow, C + 5), ' ');
  EXPECT_EQ(At(s, textRow, C + 5), 0x23);
  // The gap mark in A3h at column C+14, the rest of the line after it.
  EXPECT_EQ(Chars(s, textRow, C, 22),
            Cp("   по ") + Cp("дороге м") + kGap + Cp("л") + kGap + Cp("ко") + " ");
  EXPECT_EQ(Attrs(s, textRow, C + 14, 4), AttrRuns({{0xA3, 2}, {0x20, 2}}));
  EXPECT_EQ(Chars(s, 23, 0, 80), HintChars(typing::LetterHelpRow23()));
  EXPECT_EQ(Chars(s, 24, 0, 80), HintChars(typing::LetterHelpRow24()));
  // While typing, the capital shows in 43h.
  const Cells& t = fe_->screens[2];
  EXPECT_EQ(Chars(t, textRow, C + 14, 4), Cp("Ол") + kGap);
  EXPECT_EQ(At(t, textRow, C + 14), 0x43);
}

TEST_F(OneLine, AnswersColouredAndEndBox) {
  const Cells& s = fe_->screens[5];
  // Right О in 23h, wrong А in 25h; the text closed up after each answer.
  EXPECT_EQ(Chars(s, textRow, C, 22), Cp("   по дороге мОлАко") + "   ");
  EXPECT_EQ(
      Attrs(s, textRow, C, 22),
      AttrRuns({{0x20, 5}, {0x23, 1}, {0x20, 8}, {0x23, 1}, {0x20, 1}, {0x25, 1}, {0x20, 5}}));
  // The end box hangs from the bottom edge of the exercise box (row R+H+3).
  const int top = R + 1 + 3;
  EXPECT_EQ(Chars(s, top, C - 3, Wd + 6), "\x0A" + std::string(Wd + 4, '\x0B') + "\x0C");
  EXPECT_EQ(Ch(s, top + 3, C - 3), 0x03);
  EXPECT_EQ(Chars(s, top + 2, C + 3, 17), Cp(" Нажмите <Enter> "));
  EXPECT_EQ(Attrs(s, top + 2, C + 3, 17), AttrRuns({{0x43, 17}}));
  EXPECT_EQ(Chars(s, 23, 0, 80), std::string(80, '\xDB'));
  EXPECT_EQ(Chars(s, 24, 0, 80), std::string(80, '\xDB'));
}

TEST_F(OneLine, CountersScreenAndScript) {
  EXPECT_EQ(Score().lettersGiven, 2);
  EXPECT_EQ(Score().lettersRight, 1);
  EXPECT_EQ(Score().joinsGiven, 1);
  EXPECT_EQ(Score().joinsRight, 1);
  EXPECT_EQ(Score().taskNumber, 1);
  EXPECT_EQ(Now(), before_);  // the page's screen is restored
  std::string line;
  ReadScriptLine(line);  // the cursor stands after the `#` line
  EXPECT_EQ(line, "after");
  EXPECT_EQ(fe_->burstsLeft(), 0u);
}

struct AnswerCase {
  const char* name;
  const char* place;  // how the place is written
  const char* keys;   // the answer keys, then Enter at the end box
  std::string shown;  // the shown answer (CP866)
  uint8_t attr;
  int given, right;  // letters for a gap, joins for a join place
  bool join;
};

void PrintTo(const AnswerCase& k, std::ostream* os) {
  *os << k.name;
}

class Answers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, ShownAndCounted) {
  const AnswerCase& k = GetParam();
  Start({"Задание.", "$", std::string("ab") + k.place + "cd", "#"}, k.keys);
  ASSERT_EQ(RunLetterEntry(), -1);
  // The end-box moment: the line is "   ab" + answer + "cd" from column C.
  const Cells& s = static_cast<RecordingFrontEnd&>(platform::ActiveFrontEnd()).screens.back();
  // "1. Задание." is 11 wide; the line with its blanks is 3 + 2 + mark + 2.
  const int markLen = k.join ? 1 : 2;
  const int tw = std::max(4, 3 + 4 + markLen + 3), wd = std::max(11, tw);
  const int c = (80 - wd) / 2 - 1 + (tw < 11 ? (11 - tw) / 2 : 0);
  const int row = (24 - 1) / 2 - 2 + 3;
  const int n = static_cast<int>(k.shown.size());
  EXPECT_EQ(Chars(s, row, c, 5 + n + 2), "   ab" + k.shown + "cd");
  EXPECT_EQ(Attrs(s, row, c + 5, n),
            std::string(static_cast<size_t>(n), static_cast<char>(k.attr)));
  EXPECT_EQ(k.join ? Score().joinsGiven : Score().lettersGiven, k.given);
  EXPECT_EQ(k.join ? Score().joinsRight : Score().lettersRight, k.right);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Answers,
    ::testing::Values(
        AnswerCase{"rightLetters", "<ОЕ>", "\"ОЕ\" Enter\nEnter\n", Cp("ОЕ"), 0x23, 1, 1, false},
        // Small letters typed with the capital plane still give capitals.
        AnswerCase{"smallKeysGiveCapitals", "<ОЕ>", "\"ое\" Enter\nEnter\n", Cp("ОЕ"), 0x23, 1, 1,
                   false},
        AnswerCase{"wrongLetter", "<О>", "\"Е\" Enter\nEnter\n", Cp("Е"), 0x25, 1, 0, false},
        AnswerCase{"wrongEmpty", "<О>", "Enter\nEnter\n", "\x14", 0x25, 1, 0, false},
        AnswerCase{"emptyRight", "<>", "Enter\nEnter\n", "", 0x23, 1, 1, false},
        // Four letters keep three; the fourth key chirps.
        AnswerCase{"fourLettersKeepThree", "<АБВГ>", "\"АБВГ\" Enter\nEnter\n", Cp("АБВ"), 0x23, 1,
                   1, false},
        AnswerCase{"joinedBySlash", "</>", "\"/\"\nEnter\n", "/", 0x23, 1, 1, true},
        AnswerCase{"joinedByEnter", "</>", "Enter\nEnter\n", "/", 0x23, 1, 1, true},
        AnswerCase{"hyphen", "<~>", "\"-\"\nEnter\n", "-", 0x23, 1, 1, true},
        AnswerCase{"separateRight", "<|>", "Space\nEnter\n", " ", 0x23, 1, 1, true},
        AnswerCase{"blankAtJoinedWrong", "</>", "Space\nEnter\n", "\xDC", 0x25, 1, 0, true},
        AnswerCase{"hyphenAtSeparateWrong", "<|>", "\"-\"\nEnter\n", "-", 0x25, 1, 0, true},
        // A letter key at a join place is ignored.
        AnswerCase{"letterIgnoredAtJoin", "<~>", "\"А\"\n\"-\"\nEnter\n", "-", 0x23, 1, 1, true}));

// The order the shuffle gives to the lines of a page, drawn as LetterEntry draws it.
std::vector<int> ShuffledOrder(int n, uint64_t seed) {
  platform::SeedRandom(seed);
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  const int k = platform::RandomInt(n);
  for (int e = 0; e < k; ++e) {
    const int a = platform::RandomInt(n);
    int b;
    do b = platform::RandomInt(n);
    while (b == a);
    std::swap(order[static_cast<size_t>(a)], order[static_cast<size_t>(b)]);
  }
  return order;
}

TEST(LetterEntryLayout, SevenLinesInTwoColumnsAfterTheShuffle) {
  // Lines of different lengths, one place each, so that the columns can be told apart.
  const std::vector<std::string> text = {"а<Б>",     "аа<Б>",     "ааа<Б>",    "аааа<Б>",
                                         "ааааа<Б>", "аааааа<Б>", "ааааааа<Б>"};
  std::vector<std::string> body = {"Вставьте букву, которой не хватает.", "$"};
  body.insert(body.end(), text.begin(), text.end());
  body.push_back("#");
  std::string keys;
  for (int i = 0; i < 7; ++i) keys += "\"Б\" Enter\n";
  keys += "Enter\n";
  Start(body, keys);
  platform::SeedRandom(7);
  ASSERT_EQ(RunLetterEntry(), -1);
  const std::vector<int> order = ShuffledOrder(7, 7);
  ASSERT_NE(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));  // the seed does shuffle
  const Cells& s = static_cast<RecordingFrontEnd&>(platform::ActiveFrontEnd()).screens[0];

  // sw = 38, L = 9 (7 letters and the gap mark), G = (38 - 18) div 3 = 6.
  const int sw = 38, G = 6, rows = 4;
  int leftWidth = 0, tw = 0;
  for (int i = 0; i < rows; ++i) leftWidth = std::max(leftWidth, G + 2 + order[i] + 1);
  for (int i = rows; i < 7; ++i) tw = std::max(tw, order[i] + 3 + leftWidth + G);
  tw += G + 1;
  const int wd = std::max(sw, tw), c0 = (80 - wd) / 2 - 1, r0 = (24 - (rows + 1 - 1)) / 2 - 2;
  const int tShift = tw < sw ? (sw - tw) / 2 : 0;
  for (int i = 0; i < 7; ++i) {
    const int y = i < rows ? i + 1 : i + 1 - rows;
    const int x = i < rows ? 0 : leftWidth + G + 1;
    std::string expect = (i < rows ? std::string(G, ' ') : "");
    for (int a = 0; a <= order[i]; ++a) expect += Cp("а");
    expect += kGap;
    SCOPED_TRACE(testing::Message() << "line " << i + 1 << " = text line " << order[i] + 1);
    EXPECT_EQ(Chars(s, r0 + 2 + y, c0 + tShift + x, static_cast<int>(expect.size())), expect);
  }
  EXPECT_EQ(Score().lettersGiven, 7);
  EXPECT_EQ(Score().lettersRight, 7);
}

TEST(LetterEntryPages, ThirtyLinesMakeTwoNumberedPages) {
  std::vector<std::string> body = {"Вставьте букву.", "$"};
  for (int i = 0; i < 30; ++i) body.push_back("с<А>д");
  body.push_back("#");
  std::string keys;
  for (int i = 0; i < 23; ++i) keys += "\"А\" Enter\n";
  keys += "Enter\n";
  for (int i = 0; i < 7; ++i) keys += i == 3 ? "\"О\" Enter\n" : "\"А\" Enter\n";
  keys += "Enter\n";
  RecordingFrontEnd& fe = Start(body, keys, 4);
  ASSERT_EQ(RunLetterEntry(), -1);
  ASSERT_EQ(fe.screens.size(), 32u);

  // Page 1: 23 lines, 12 rows; H = 12, R = 4, C = (80 - 18) div 2 - 1 = 30.
  const Cells& p1 = fe.screens[23];
  EXPECT_EQ(Chars(p1, 4, 30, 18), Cp("4. Вставьте букву."));
  EXPECT_EQ(Chars(p1, 4 + 2 + 12, 30, 6), Cp("   сАд"));  // the last left row
  EXPECT_EQ(Chars(p1, 4 + 12 + 5, 30, 17), Cp(" Нажмите <Enter> "));

  // Page 2: 7 lines in 4 rows, Wd = 18, R = 8; the number over the prefix is 5.
  const Cells& p2 = fe.screens[24];
  EXPECT_EQ(Chars(p2, 8, 30, 18), Cp("5. Вставьте букву."));
  EXPECT_EQ(Chars(p2, 11, 30, 18),
            "   " + Cp("с") + kGap + Cp("д") + "    " + Cp("с") + kGap + Cp("д") + "   ");
  EXPECT_EQ(At(p2, 11, 34), 0xA3);
  EXPECT_EQ(Chars(p2, 14, 30, 18), "   " + Cp("с") + kGap + Cp("д") + std::string(11, ' '));
  EXPECT_EQ(Score().lettersGiven, 30);
  EXPECT_EQ(Score().lettersRight, 29);
  EXPECT_EQ(Score().taskNumber, 5);
}

TEST(LetterEntryPages, FullFirstPageLeavesAnEmptyLastPage) {
  // 2 x (12 - 1) + 1 = 23 lines and then `#`: a second page with no text.
  std::vector<std::string> body = {"Вставьте букву.", "$"};
  for (int i = 0; i < 23; ++i) body.push_back("с<А>д");
  body.push_back("#");
  std::string keys;
  for (int i = 0; i < 23; ++i) keys += "\"А\" Enter\n";
  keys += "Enter\nEnter\n";
  RecordingFrontEnd& fe = Start(body, keys);
  ASSERT_EQ(RunLetterEntry(), -1);
  ASSERT_EQ(fe.screens.size(), 25u);
  const Cells& last = fe.screens[24];
  // n = 0: H = 0, R = 10; tw = G + 1 = 4, Wd = 18, C = 30.
  EXPECT_EQ(Chars(last, 10, 30, 18), Cp("2. Вставьте букву."));
  EXPECT_EQ(Chars(last, 10 + 5, 30, 17), Cp(" Нажмите <Enter> "));
  EXPECT_EQ(Score().taskNumber, 2);
  EXPECT_EQ(Score().lettersGiven, 23);
}

TEST(LetterEntryGiveUp, OnTheSecondPageCountsItsPlacesAndKeepsTheNumber) {
  std::vector<std::string> body = {"Вставьте букву.", "$"};
  for (int i = 0; i < 30; ++i) body.push_back("с<А>д <|>");
  body.push_back("#");
  std::string keys;
  for (int i = 0; i < 23; ++i) keys += "\"А\" Enter\nSpace\n";
  keys += "Enter\n";
  keys += "\"А\" Enter\nEsc Enter\n";  // one place, then give up at the join place
  RecordingFrontEnd& fe = Start(body, keys, 3);
  const Cells before = Now();
  ASSERT_EQ(RunLetterEntry(), -1);
  EXPECT_TRUE(Session().abortFlag);
  EXPECT_EQ(Score().lettersGiven, 30);
  EXPECT_EQ(Score().joinsGiven, 30);
  EXPECT_EQ(Score().lettersRight, 24);
  EXPECT_EQ(Score().joinsRight, 23);
  EXPECT_EQ(Score().taskNumber, 4);  // raised after page 1 only
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(Screen().depth, 0);
  EXPECT_EQ(fe.burstsLeft(), 0u);
}

// A body that does not fit is refused: the notice until Enter, nothing counted,
// the screen as it was, and the script after the body's `#` line.
TEST(LetterEntryLimits, BodiesThatDoNotFitAreRefusedWithANotice) {
  struct Case {
    const char* what;
    std::vector<std::string> body;
  };
  std::vector<Case> cases;
  {
    // Two columns of 40-character lines cannot fit into 80 columns.
    Case c{"too wide", {"Вставьте букву.", "$"}};
    for (int i = 0; i < 4; ++i) c.body.push_back(std::string(38, 'x') + "<A>");
    cases.push_back(c);
  }
  {
    Case c{"statement too high", std::vector<std::string>(20, "Строка задания.")};
    c.body.insert(c.body.end(), {"$", "с<А>д", "с<А>д"});
    cases.push_back(c);
  }
  {
    // 20 lines of 8 join places fit the screen, but 160 places are too many.
    Case c{"more than 150 places", {"Вставьте букву.", "$"}};
    for (int i = 0; i < 20; ++i) c.body.push_back("a<|>a<|>a<|>a<|>a<|>a<|>a<|>a<|>");
    cases.push_back(c);
  }
  for (Case& c : cases) {
    c.body.insert(c.body.end(), {"#", "after"});
    RecordingFrontEnd& fe = Start(c.body, refusal_notice::kKeys);
    const Cells before = Now();
    ASSERT_EQ(RunLetterEntry(), -1) << c.what;
    ASSERT_EQ(static_cast<int>(fe.screens.size()), refusal_notice::kWaits) << c.what;
    for (const Cells& shot : fe.screens) EXPECT_TRUE(refusal_notice::ShowsNotice(shot)) << c.what;
    EXPECT_EQ(Score().lettersGiven + Score().joinsGiven, 0) << c.what;
    EXPECT_EQ(Score().taskNumber, 1) << c.what;
    EXPECT_FALSE(Session().abortFlag) << c.what;
    EXPECT_FALSE(Session().giveUpLock) << c.what;
    EXPECT_EQ(Now(), before) << c.what;
    std::string line;
    ReadScriptLine(line);
    EXPECT_EQ(line, "after") << c.what;
  }
}

// A text whose second page does not fit: the first page is asked and counted,
// the second refused with the task number left as the first page raised it.
TEST(LetterEntryLimits, RefusedSecondPageKeepsTheFirst) {
  std::vector<std::string> body = {"Вставьте букву.", "$"};
  for (int i = 0; i < 23; ++i) body.push_back("с<А>д");
  for (int i = 0; i < 7; ++i) body.push_back(std::string(37, 'x') + "<А>");
  body.insert(body.end(), {"#", "after"});
  std::string keys;
  for (int i = 0; i < 23; ++i) keys += "\"А\" Enter\n";
  keys += "Enter\n" + refusal_notice::kKeys;
  RecordingFrontEnd& fe = Start(body, keys);
  ASSERT_EQ(RunLetterEntry(), -1);
  ASSERT_EQ(static_cast<int>(fe.screens.size()), 24 + refusal_notice::kWaits);
  EXPECT_FALSE(refusal_notice::ShowsNotice(fe.screens[23]));
  for (int i = 24; i < 24 + refusal_notice::kWaits; ++i)
    EXPECT_TRUE(refusal_notice::ShowsNotice(fe.screens[static_cast<size_t>(i)]));
  EXPECT_EQ(Score().lettersGiven, 23);
  EXPECT_EQ(Score().lettersRight, 23);
  EXPECT_EQ(Score().taskNumber, 2);
  std::string line;
  ReadScriptLine(line);
  EXPECT_EQ(line, "after");
}

TEST(LetterEntryLimits, UnpairedBracketsAreText) {
  RecordingFrontEnd& fe = Start({"Задание.", "$", "a>b<О>c<d", "#"}, "\"О\" Enter\nEnter\n");
  ASSERT_EQ(RunLetterEntry(), -1);
  ASSERT_EQ(fe.screens.size(), 2u);
  EXPECT_EQ(Score().lettersGiven, 1);
  EXPECT_EQ(Score().lettersRight, 1);
  // "1. Задание." is 11 wide; the line "   a>bОc<d" is 10 + G = 13 wide.
  const int tw = 3 + 8 + 3, c0 = (80 - tw) / 2 - 1, r0 = (24 - 1) / 2 - 2;
  EXPECT_EQ(Chars(fe.screens.back(), r0 + 3, c0, 10), "   a>b" + Cp("О") + "c<d");
}

TEST(LetterEntryLimits, ScriptEndingWithoutHashEndsThePage) {
  RecordingFrontEnd& fe = Start({"Задание.", "$", "с<А>д"}, "\"А\" Enter\nEnter\n");
  ASSERT_EQ(RunLetterEntry(), -1);
  EXPECT_EQ(fe.screens.size(), 2u);
  EXPECT_EQ(Score().lettersRight, 1);
  EXPECT_TRUE(AtScriptEnd());
}

}  // namespace
