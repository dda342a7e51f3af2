// The punctuation exercise (D, d) run on lesson bodies with typed keys: the box,
// sign places, letter gaps and join places asked with their help rows, the
// coloured answers, the final layout that keeps the colours, the repeat of
// mode 1, give-up, and bodies that do not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exercises/exercises.h"
#include "exercises/typing_common.h"
#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "tests/support/exercise_fixture.h"
#include "tests/support/refusal_notice.h"

using namespace exercise_fixture;
using testing_support::RunUntilHaltF;

namespace {

const std::string kGap = "\x0E\x0F";

int RunPunctuation(PunctuationMode mode) {
  return RunUntilHaltF([mode] { Punctuation(mode); });
}

RecordingFrontEnd& Fe() {
  return static_cast<RecordingFrontEnd&>(platform::ActiveFrontEnd());
}

// Three lines: a centred title, a justified line with two sign places and a
// letter gap, a line kept as typed with a blank sign place and a join place.
// Statement "1. Расставьте знаки." is 20 wide; tw = 32 (line 2), so Wd = 32,
// C = 23, H = 4, R = 7, the statement shifted by 6; text rows 10, 11, 12.
class ThreeLines : public ::testing::Test {
 protected:
  void SetUp() override {
    fe_ = &Start({"Расставьте знаки.", "$", "=Осень", "Пришла осень<,>и стало х<о>лодно<.>",
                  "*Листья<_>летят по<|>ветру", "#", "after"},
                 "\",\"\n\"о\" Enter\n\"!\"\nEnter\nSpace\nEnter\n");
    before_ = Now();
    ASSERT_EQ(RunPunctuation(PunctuationMode::Once), -1);
    ASSERT_EQ(fe_->screens.size(), 6u);
  }
  RecordingFrontEnd* fe_ = nullptr;
  Cells before_;
};

constexpr int C = 23, R = 7, Wd = 32;

TEST_F(ThreeLines, FirstScreenBoxStatementAndText) {
  const Cells& s = fe_->screens[0];
  EXPECT_EQ(Ch(s, R - 1, C - 3), 0x01);
  EXPECT_EQ(Ch(s, R + 4 + 2, C + Wd + 2), 0x04);
  EXPECT_EQ(Chars(s, R, C - 1, Wd + 3),
            std::string(7, ' ') + Cp("1. Расставьте знаки.") + std::string(7, ' ') + "\xDC");
  EXPECT_EQ(Attrs(s, R, C - 1, Wd + 2), AttrRuns({{0x67, Wd + 2}}));
  EXPECT_EQ(Chars(s, R + 1, C - 3, Wd + 6), "\x0A\x0B\x0B" + std::string(Wd + 2, '\x11') + "\x0C");
  // The text from column C as the script has it, marks in place; the title's
  // `=` and the `*` are gone.
  EXPECT_EQ(Chars(s, 10, C, 6), Cp("Осень "));
  EXPECT_EQ(Chars(s, 12, C, 23),
            Cp("Листья") + "\xFE " + Cp("летят по") + "\x17" + Cp("ветру") + " ");
  // The first place is being asked: glyph 16 and a blank in A3h, the sign help.
  EXPECT_EQ(Chars(s, 11, C, 34),
            Cp("Пришла осень") + "\x10 " + Cp("и стало х") + kGap + Cp("лодно") + "\xFE   ");
  EXPECT_EQ(Attrs(s, 11, C + 12, 3), AttrRuns({{0xA3, 2}, {0x20, 1}}));
  EXPECT_EQ(Chars(s, 23, 0, 80), std::string(80, '\xDB'));
  EXPECT_EQ(Chars(s, 24, 0, 80), HintChars(typing::SignHelp()));
}

TEST_F(ThreeLines, LetterGapAndJoinPlaceAsked) {
  const Cells& g = fe_->screens[1];
  EXPECT_EQ(Chars(g, 11, C + 12, 13), "," + std::string(" ") + Cp("и стало х") + kGap);
  EXPECT_EQ(At(g, 11, C + 12), 0x23);
  EXPECT_EQ(Attrs(g, 11, C + 23, 2), AttrRuns({{0xA3, 2}}));
  EXPECT_EQ(Chars(g, 23, 0, 80), HintChars(typing::LetterHelpRow23()));
  EXPECT_EQ(Chars(g, 24, 0, 80), HintChars(typing::LetterHelpRow24()));
  // Line 3 is written again before its first place, the blank sign place.
  const Cells& b = fe_->screens[3];
  EXPECT_EQ(Chars(b, 12, C + 6, 2), "\x10 ");
  EXPECT_EQ(At(b, 12, C + 6), 0xA3);
  // The join place: ReadSignKey shows the join mark in A3h; the join help.
  const Cells& j = fe_->screens[4];
  EXPECT_EQ(Chars(j, 12, C, 23), Cp("Листья") + "  " + Cp("летят по") + "\x17" + Cp("ветру") + " ");
  EXPECT_EQ(At(j, 12, C + 6), 0x23);
  EXPECT_EQ(At(j, 12, C + 16), 0xA3);
  EXPECT_EQ(Chars(j, 24, 0, 80), HintChars(typing::PunctuationJoinHelp()));
}

TEST_F(ThreeLines, FinalLayoutKeepsTheColours) {
  const Cells& s = fe_->screens[5];
  // maxLen = 31 (line 2 with its answers), indent (32 - 31) div 2 = 0.
  // Line 1 centred in 31: 13 blanks in front.
  EXPECT_EQ(Chars(s, 10, C, 18), std::string(13, ' ') + Cp("Осень"));
  // Line 2 justified to 31: one blank more after the first word; the answers
  // moved one column right with their colours.
  EXPECT_EQ(Chars(s, 11, C, 31), Cp("Пришла  осень, и стало холодно!"));
  EXPECT_EQ(Attrs(s, 11, C, 31),
            AttrRuns({{0x20, 13}, {0x23, 1}, {0x20, 10}, {0x23, 1}, {0x20, 5}, {0x25, 1}}));
  // Line 3 kept as typed.
  EXPECT_EQ(Chars(s, 12, C, 22), Cp("Листья  летят по ветру"));
  EXPECT_EQ(Attrs(s, 12, C, 22), AttrRuns({{0x20, 6}, {0x23, 1}, {0x20, 9}, {0x23, 1}, {0x20, 5}}));
  // The end box on rows R+H+2 .. R+H+5, the prompt at C + (Wd - 17) div 2 - 2.
  EXPECT_EQ(Chars(s, 13, C - 3, Wd + 6), "\x0A" + std::string(Wd + 4, '\x0B') + "\x0C");
  EXPECT_EQ(Chars(s, 15, C + 5, 17), Cp(" Нажмите <Enter> "));
  EXPECT_EQ(Attrs(s, 15, C + 5, 17), AttrRuns({{0x43, 17}}));
  EXPECT_EQ(Ch(s, 16, C - 3), 0x03);
}

TEST_F(ThreeLines, CountersAndScript) {
  EXPECT_EQ(Score().signsGiven, 3);
  EXPECT_EQ(Score().signsRight, 2);
  EXPECT_EQ(Score().lettersGiven, 1);
  EXPECT_EQ(Score().lettersRight, 1);
  EXPECT_EQ(Score().joinsGiven, 1);
  EXPECT_EQ(Score().joinsRight, 1);
  EXPECT_EQ(Score().taskNumber, 1);
  EXPECT_EQ(Now(), before_);
  std::string line;
  ReadScriptLine(line);
  EXPECT_EQ(line, "after");
}

struct PlaceCase {
  const char* name;
  const char* place;
  const char* keys;   // the answer, then Enter at the end box
  std::string shown;  // the answer as shown (CP866), followed in the text by "cd"
  uint8_t attr;
  char kind;  // 'l' letters, 's' signs, 'j' joins
  int right;
};

void PrintTo(const PlaceCase& k, std::ostream* os) {
  *os << k.name;
}

class Places : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Places, ShownAndCounted) {
  const PlaceCase& k = GetParam();
  Start({"Задание.", "$", std::string("*ab") + k.place + "cd", "#"}, k.keys);
  ASSERT_EQ(RunPunctuation(PunctuationMode::Once), -1);
  const Cells& s = Fe().screens.back();
  // One line, kept as typed: H = 2, R = 8, the text on row R + s + 2 = 11.
  int tw = 2 + 2 + (k.kind == 'j' ? -1 : 0) + 2;
  if (k.kind == 's') tw += static_cast<int>(std::string(k.place).size()) - 3;
  const int wd = std::max(11, tw), c = (80 - wd) / 2 - 1;
  const int n = static_cast<int>(k.shown.size());
  // A line shorter than tw after its answers is indented by half the difference.
  const int indent = std::max(0, (tw - (4 + n)) / 2);
  EXPECT_EQ(Chars(s, 11, c, indent + 2 + n + 2), std::string(indent, ' ') + "ab" + k.shown + "cd");
  // The blank that follows an answered sign keeps the text's colour.
  const int coloured = n - (k.kind == 's' ? 1 : 0);
  EXPECT_EQ(Attrs(s, 11, c + indent + 2, coloured),
            std::string(static_cast<size_t>(coloured), static_cast<char>(k.attr)));
  if (k.kind == 's') {
    EXPECT_EQ(At(s, 11, c + indent + 2 + coloured), 0x20);
  }
  const ScoreState& sc = Score();
  const int given = k.kind == 'l' ? sc.lettersGiven : k.kind == 's' ? sc.signsGiven : sc.joinsGiven;
  const int right = k.kind == 'l' ? sc.lettersRight : k.kind == 's' ? sc.signsRight : sc.joinsRight;
  EXPECT_EQ(given, 1);
  EXPECT_EQ(right, k.right);
  EXPECT_EQ(sc.lettersGiven + sc.signsGiven + sc.joinsGiven, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Places,
    ::testing::Values(
        // Sign places: the blank after the sign stays.
        PlaceCase{"comma", "<,>", "\",\"\nEnter\n", ", ", 0x23, 's', 1},
        PlaceCase{"blankByEnter", "<_>", "Enter\nEnter\n", "  ", 0x23, 's', 1},
        PlaceCase{"blankBySpace", "<_>", "Space\nEnter\n", "  ", 0x23, 's', 1},
        PlaceCase{"signWhereNone", "<_>", "\",\"\nEnter\n", ", ", 0x25, 's', 0},
        PlaceCase{"noSignWhereOne", "<,>", "Space\nEnter\n", "\xDC ", 0x25, 's', 0},
        PlaceCase{"twoSigns", "<,->", "\",-\"\nEnter\n", ",- ", 0x23, 's', 1},
        // One sign and Enter where two belong: wrong.
        PlaceCase{"oneOfTwoSigns", "<,->", "\",\" Enter\nEnter\n", ", ", 0x25, 's', 0},
        PlaceCase{"blanksShownWrong", "<,->", "Space \",\"\nEnter\n", "\xDC, ", 0x25, 's', 0},
        PlaceCase{"dash", "<->", "\"-\"\nEnter\n", "- ", 0x23, 's', 1},
        // Letter gaps: small letters unless Shift is held.
        PlaceCase{"smallLetter", "<о>", "\"о\" Enter\nEnter\n", Cp("о"), 0x23, 'l', 1},
        PlaceCase{"shiftGivesCapital", "<о>", "Shift+\"о\" Enter\nEnter\n", Cp("О"), 0x25, 'l', 0},
        PlaceCase{"capitalWanted", "<О>", "Shift+\"о\" Enter\nEnter\n", Cp("О"), 0x23, 'l', 1},
        PlaceCase{"twoLetters", "<нн>", "\"нн\" Enter\nEnter\n", Cp("нн"), 0x23, 'l', 1},
        PlaceCase{"threeLettersNeverRight", "<ннн>", "\"ннн\" Enter\nEnter\n", Cp("нн"), 0x25, 'l',
                  0},
        PlaceCase{"emptyWrong", "<о>", "Enter\nEnter\n", "\x14", 0x25, 'l', 0},
        PlaceCase{"emptyRight", "<>", "Enter\nEnter\n", "", 0x23, 'l', 1},
        // Join places.
        PlaceCase{"joinedByEnter", "</>", "Enter\nEnter\n", "/", 0x23, 'j', 1},
        PlaceCase{"joinedBySlash", "</>", "\"/\"\nEnter\n", "/", 0x23, 'j', 1},
        PlaceCase{"separate", "<|>", "Space\nEnter\n", " ", 0x23, 'j', 1},
        PlaceCase{"hyphen", "<~>", "\"-\"\nEnter\n", "-", 0x23, 'j', 1},
        PlaceCase{"blankWhereJoined", "</>", "Space\nEnter\n", "\xDC", 0x25, 'j', 0}));

TEST(PunctuationLineKinds, SingleEqualsSignIsOrdinaryText) {
  RecordingFrontEnd& fe = Start({"Задание.", "$", "=", "a b", "#"}, "Enter\n");
  ASSERT_EQ(RunPunctuation(PunctuationMode::Once), -1);
  ASSERT_EQ(fe.screens.size(), 1u);
  // tw = 3, Wd = 11, C = 33, H = 3, R = 7; line 1 "=" justified to 3 stays "=".
  EXPECT_EQ(Chars(fe.screens[0], 10, 33, 4), "=   ");
  EXPECT_EQ(Chars(fe.screens[0], 11, 33, 3), "a b");
}

TEST(PunctuationLineKinds, WholeTextIndentedByHalfTheSpareWidth) {
  // A three-sign place leaves room for two more characters in tw; answered
  // with one sign and Enter the line stays shorter, so the text is indented.
  RecordingFrontEnd& fe =
      Start({"Задание.", "$", "*abcdefghijkl<,-.>z", "#"}, "\",\" Enter\nEnter\n");
  ASSERT_EQ(RunPunctuation(PunctuationMode::Once), -1);
  // Converted: 12 + 2 + 1 = 15, extra 2: tw = 17; answered: 12 + 1 + 1 + 1 = 15;
  // indent (17 - 15) div 2 = 1. Wd = 17, C = 30, H = 2, R = 8.
  const Cells& s = fe.screens.back();
  EXPECT_EQ(Chars(s, 11, 30, 17), " abcdefghijkl, z ");
  EXPECT_EQ(At(s, 11, 43), 0x25);
}

TEST(PunctuationRepeat, ModeOneRepeatsUntilAnAttemptHasNoError) {
  RecordingFrontEnd& fe = Start({"Расставьте знаки.", "$", "*Раз<,>два", "#", "after"},
                                "\".\"\nEnter\n\",\"\nEnter\n", 2);
  Score().questionsGiven = 4;
  Score().questionsRight = 1;
  ASSERT_EQ(RunPunctuation(PunctuationMode::UntilRight), -1);
  ASSERT_EQ(fe.screens.size(), 4u);
  // The second attempt starts from scratch: the same screen as the first.
  EXPECT_EQ(fe.screens[2], fe.screens[0]);
  EXPECT_EQ(Chars(fe.screens[0], 8, 29, 20), Cp("2. Расставьте знаки."));
  EXPECT_EQ(Score().signsGiven, 1);
  EXPECT_EQ(Score().signsRight, 1);
  EXPECT_EQ(Score().questionsGiven, 4);  // not touched by the repeat
  EXPECT_EQ(Score().questionsRight, 1);
  EXPECT_EQ(Score().taskNumber, 2);
  std::string line;
  ReadScriptLine(line);
  EXPECT_EQ(line, "after");
}

TEST(PunctuationRepeat, EarlierErrorsOfTheLessonCauseOneRepeat) {
  RecordingFrontEnd& fe =
      Start({"Задание.", "$", "*Раз<,>два", "#"}, "\",\"\nEnter\n\",\"\nEnter\n");
  Score().lettersGiven = 3;
  Score().lettersRight = 1;
  ASSERT_EQ(RunPunctuation(PunctuationMode::UntilRight), -1);
  EXPECT_EQ(fe.screens.size(), 4u);
  EXPECT_EQ(Score().lettersGiven, 0);
  EXPECT_EQ(Score().signsGiven, 1);
  EXPECT_EQ(Score().signsRight, 1);
}

TEST(PunctuationRepeat, ModeZeroNeverRepeats) {
  RecordingFrontEnd& fe = Start({"Задание.", "$", "*Раз<,>два", "#"}, "\".\"\nEnter\n");
  ASSERT_EQ(RunPunctuation(PunctuationMode::Once), -1);
  EXPECT_EQ(fe.screens.size(), 2u);
  EXPECT_EQ(Score().signsGiven, 1);
  EXPECT_EQ(Score().signsRight, 0);
}

TEST(PunctuationGiveUp, CountsOnlyThePlacesAnswered) {
  RecordingFrontEnd& fe = Start({"Задание.", "$", "*a<,>b<.>c<о>d", "#"}, "\",\"\nEsc Enter\n");
  const Cells before = Now();
  ASSERT_EQ(RunPunctuation(PunctuationMode::UntilRight), -1);
  EXPECT_TRUE(Session().abortFlag);
  EXPECT_EQ(Score().signsGiven, 1);
  EXPECT_EQ(Score().signsRight, 1);
  EXPECT_EQ(Score().lettersGiven, 0);
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(Screen().depth, 0);
  EXPECT_EQ(fe.burstsLeft(), 0u);
}

TEST(PunctuationLayout, SixteenLinesFillTheScreen) {
  // 1 statement line and 15 text lines: R = 3, the exercise box on rows 2..21,
  // the end box on rows 21..24.
  std::vector<std::string> body = {"Задание.", "$"};
  for (int i = 0; i < 15; ++i) body.push_back("*строка");
  body.push_back("#");
  RecordingFrontEnd& fe = Start(body, "Enter\n");
  ASSERT_EQ(RunPunctuation(PunctuationMode::Once), -1);
  const Cells& s = fe.screens[0];
  const int c = (80 - 11) / 2 - 1;
  EXPECT_EQ(Ch(s, 2, c - 3), 0x01);
  EXPECT_EQ(Chars(s, 3, c, 11), Cp("1. Задание."));
  EXPECT_EQ(Chars(s, 20, c, 6), Cp("строка"));
  EXPECT_EQ(Ch(s, 21, c - 3), 0x0A);
  EXPECT_EQ(Ch(s, 24, c - 3), 0x03);
  EXPECT_EQ(Chars(s, 23, c + (11 - 17) / 2 - 2, 17), Cp(" Нажмите <Enter> "));
}

struct RefuseCase {
  const char* name;
  std::vector<std::string> text;
};

void PrintTo(const RefuseCase& k, std::ostream* os) {
  *os << k.name;
}

std::vector<std::string> Repeat(const std::string& line, int n) {
  return std::vector<std::string>(static_cast<size_t>(n), line);
}

std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class Refused : public ::testing::TestWithParam<RefuseCase> {};

TEST_P(Refused, WithANoticeAndNothingCounted) {
  // In mode d a refused body is not asked again: one notice, then the exercise ends.
  for (PunctuationMode mode : {PunctuationMode::Once, PunctuationMode::UntilRight}) {
    std::vector<std::string> body = {"Задание.", "$"};
    body.insert(body.end(), GetParam().text.begin(), GetParam().text.end());
    body.insert(body.end(), {"#", "after"});
    RecordingFrontEnd& fe = Start(body, refusal_notice::kKeys);
    const Cells before = Now();
    ASSERT_EQ(RunPunctuation(mode), -1) << "mode " << static_cast<int>(mode);
    ASSERT_EQ(static_cast<int>(fe.screens.size()), refusal_notice::kWaits)
        << "mode " << static_cast<int>(mode);
    for (const Cells& shot : fe.screens)
      EXPECT_TRUE(refusal_notice::ShowsNotice(shot)) << "mode " << static_cast<int>(mode);
    EXPECT_EQ(Score().signsGiven + Score().lettersGiven + Score().joinsGiven, 0);
    EXPECT_FALSE(Session().abortFlag);
    EXPECT_FALSE(Session().giveUpLock);
    EXPECT_EQ(Now(), before);
    std::string line;
    ReadScriptLine(line);
    EXPECT_EQ(line, "after");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(RefuseCase{"tooHigh", Repeat("a<,>b", 16)},
                      RefuseCase{"moreThan25Lines", Repeat("a<,>b", 30)},
                      RefuseCase{"tooWide", {std::string(70, 'x') + "<,>y"}},
                      // 99 characters with marks and answers do not fit a block.
                      RefuseCase{"longerThanABlock", {std::string(120, 'x') + "<,>"}},
                      RefuseCase{"roomForAnswersTooWide", {std::string(68, 'x') + "<,-.>y"}},
                      // 15 lines of 21 join places: 315 places.
                      RefuseCase{"moreThan300Places", Repeat(Times("</>", 21), 15)}));

TEST(PunctuationLimits, ThreeHundredPlacesAreAsked) {
  std::vector<std::string> body = {"Задание.", "$"};
  for (const std::string& line : Repeat(Times("</>", 20), 15)) body.push_back(line);
  body.push_back("#");
  std::string keys;
  for (int i = 0; i < 300; ++i) keys += "Enter\n";
  keys += "Enter\n";
  RecordingFrontEnd& fe = Start(body, keys);
  ASSERT_EQ(RunPunctuation(PunctuationMode::Once), -1);
  EXPECT_EQ(fe.screens.size(), 301u);
  EXPECT_EQ(Score().joinsGiven, 300);
  EXPECT_EQ(Score().joinsRight, 300);
}

TEST(PunctuationLimits, UnpairedBracketsAreText) {
  RecordingFrontEnd& fe = Start({"Задание.", "$", "*a>b<,>c<d", "#"}, "\",\"\nEnter\n");
  ASSERT_EQ(RunPunctuation(PunctuationMode::Once), -1);
  EXPECT_EQ(fe.screens.size(), 2u);
  EXPECT_EQ(Score().signsGiven, 1);
  EXPECT_EQ(Score().signsRight, 1);
  const int c = (80 - 11) / 2 - 1;
  EXPECT_EQ(Chars(fe.screens.back(), 11, c, 8), "a>b, c<d");
}

}  // namespace
