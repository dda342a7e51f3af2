// The answer-choice exercise (Q, q, I): the screens of a task cell for cell, the
// shuffle, the bar's wrapping, the verdict and the counters, the branch question,
// give-up, and bodies outside the data model.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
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
using testing_support::RowBytes;
using testing_support::RunUntilHaltF;
using testing_support::SoundEvent;

namespace {

const std::string kChoiceHint = std::string(14, ' ') + "~\x18 \x19" +
                                std::string("~ - выбор ответа"_866) + std::string(15, ' ') +
                                std::string("~Enter~ - ввод ответа"_866) + std::string(14, ' ');
const std::string kEnterHint =
    std::string(32, ' ') + std::string("Нажмите  ~Enter~"_866) + std::string(34, ' ');

std::string S(std::string_view cp866) {
  return std::string(cp866);
}

// A machine with the background on the screen, the pupil's keys and the script;
// the main loop's task texts for task 1.
void Start(Recording& rec, const std::string& keys, const std::string& script) {
  FreshRecordingMachine(keys, rec);
  FillScreen();
  LoadScript(script);
  Session().taskPrefix = "1. ";
  Session().taskIndent = "   ";
}

// The text row `row` of a screen, `count` characters from `col`.
std::string ShotBytes(const testing_support::WaitShot& w, int row, int col, int count) {
  return w.Bytes(row, col, count);
}

const std::string kThreeAnswers = Lines({S("Как пишется слово?"_866), "$", S("-карова"_866),
                                         S("+корова"_866), S("-коровва"_866), "#", "@Q", "next"});

}  // namespace

// q with three one-line answers: the first screen, the moved bar, the verdict with
// the praise in the end box, all cell for cell.
TEST(AnswerChoice, ScreensOfOneTaskCellForCell) {
  Recording rec;
  Start(rec, "Down\nEnter\nEnter\n", kThreeAnswers);
  const Cells background = exercise_screens::ScreenNow();
  AnswerChoice(0, ChoiceMode::InOrder);
  ASSERT_EQ(rec.waits.size(), 3u);

  // W = max(answer width 8 + 3, question width 22 + 1, "Incognito" 9 + 25) = 34;
  // T = 4; C = (80 - 34) div 2 - 1 = 22; R = (24 - 4) div 2 - 2 = 8.
  Expected first(background);
  first.Hint(24, kChoiceHint);
  first.Box(20, 7, 58, 14);
  first.Text(8, 22, S(" 1. Как пишется слово?"_866), 0x67);
  first.Attr(8, 22, 56, 0x67);
  first.Char(8, 57, 220);
  first.Chars(9, 20, 58, 11);
  first.Char(9, 20, 10);
  first.Char(9, 58, 12);
  first.Chars(9, 23, 57, 17);
  // The question is wider: answers start at C + (23 - 11) div 2 + 2 = 30.
  first.Text(11, 30, S("1. карова"_866), 0x20);
  first.Text(12, 30, S("2. корова"_866), 0x20);
  first.Text(13, 30, S("3. коровва"_866), 0x20);
  Expected bar1 = first, bar2 = first;
  bar1.Attr(11, 22, 56, 0x43);
  bar2.Attr(12, 22, 56, 0x43);
  EXPECT_SCREEN(bar1.cells(), rec.waits[0].text);
  EXPECT_SCREEN(bar2.cells(), rec.waits[1].text);

  Expected verdict = first;
  verdict.Attr(12, 22, 56, 0x23);
  verdict.Hint(24, kEnterHint);
  verdict.Box(20, 14, 58, 17);
  verdict.Chars(14, 21, 58, 11);
  verdict.Char(14, 20, 10);
  verdict.Char(14, 58, 12);
  // " Молодец, Incognito! Так деpжать! " is 34 long: column C + 1 + 0.
  verdict.Text(16, 23, S(" Молодец, Incognito! Так деpжать! "_866), 0x43);
  EXPECT_SCREEN(verdict.cells(), rec.waits[2].text);

  EXPECT_EQ(Score().questionsGiven, 1);
  EXPECT_EQ(Score().questionsRight, 1);
  EXPECT_EQ(RestOfScript(), "@Q\r\nnext");
  EXPECT_FALSE(Session().giveUpLock);
}

TEST(AnswerChoice, WrongChoiceScoldsAndKeepsTheRightAnswerHidden) {
  Recording rec;
  Start(rec, "Enter\nEnter\n", kThreeAnswers);
  AnswerChoice(0, ChoiceMode::InOrder);
  ASSERT_EQ(rec.waits.size(), 2u);
  const auto& w = rec.waits[1];
  for (int c = 22; c <= 56; ++c) {
    EXPECT_EQ(w.Attr(11, c), 0x25) << c;
    EXPECT_EQ(w.Attr(12, c), 0x20) << c;  // the right answer stays plain
  }
  const std::string scold = S(" Ошибка, Incognito. Не спешите! "_866);  // 32 long
  EXPECT_EQ(ShotBytes(w, 16, 23 + (34 - 32) / 2, 32), scold);
  EXPECT_EQ(w.Attr(16, 24), 0x43);
  EXPECT_EQ(Score().questionsGiven, 1);
  EXPECT_EQ(Score().questionsRight, 0);
}

// Up and Down wrap at both ends; other keys leave the bar; the row under the bar
// at the verdict is the choice.
TEST(AnswerChoice, BarWrapsAtBothEnds) {
  struct Case {
    const char* keys;
    int chosenRow;  // the rows are 11, 12, 13
  } cases[] = {
      {"Enter", 11},
      {"Up\nEnter", 13},
      {"Down\nDown\nDown\nEnter", 11},
      {"Down\nDown\nEnter", 13},
      {"Up\nUp\nEnter", 12},
      {"Left\n\"x\"\nRight\nEnter", 11},
      {"F10\nDown\nEnter", 12},
  };
  for (const Case& c : cases) {
    Recording rec;
    Start(rec, std::string(c.keys) + "\nEnter\n", kThreeAnswers);
    AnswerChoice(0, ChoiceMode::InOrder);
    const auto& verdict = rec.waits.back();
    for (int row = 11; row <= 13; ++row)
      EXPECT_EQ(verdict.Attr(row, 30), row == c.chosenRow ? (row == 12 ? 0x23 : 0x25) : 0x20)
          << c.keys << " row " << row;
  }
}

TEST(AnswerChoice, OneAnswerCannotMoveAndIsRight) {
  Recording rec;
  Start(rec, "Up\nDown\nEnter\nEnter\n", Lines({"Q", "$", "+only", "#"}));
  AnswerChoice(0, ChoiceMode::InOrder);
  ASSERT_EQ(rec.waits.size(), 4u);
  // T = 2: R = 9; C = 22; the answer row is R + 1 + 2 = 12.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rec.waits[i].Attr(12, 22), 0x43) << i;
  EXPECT_EQ(rec.waits[3].Attr(12, 22), 0x23);
  EXPECT_EQ(Score().questionsGiven, 1);
  EXPECT_EQ(Score().questionsRight, 1);
}

// An answer with two continuation lines takes three rows, and the bar covers them all.
TEST(AnswerChoice, ContinuationLinesWidenTheBar) {
  Recording rec;
  Start(rec, "Down\nEnter\nEnter\n",
        Lines({"Q", "$", "-one", "+two", " two b", " two c", "-three", "#"}));
  AnswerChoice(0, ChoiceMode::InOrder);
  // qn 1, answer lines 5: T = 6, R = 7, C = 22; answer line j is row 9 + j.
  const auto& first = rec.waits[0];
  EXPECT_EQ(ShotBytes(first, 10, 23, 6), "1. one");
  EXPECT_EQ(ShotBytes(first, 11, 23, 6), "2. two");
  EXPECT_EQ(ShotBytes(first, 12, 23, 8), "   two b");
  EXPECT_EQ(ShotBytes(first, 13, 23, 8), "   two c");
  EXPECT_EQ(ShotBytes(first, 14, 23, 8), "3. three");
  const auto& moved = rec.waits[1];
  for (int row = 10; row <= 14; ++row)
    EXPECT_EQ(moved.Attr(row, 40), row >= 11 && row <= 13 ? 0x43 : 0x20) << row;
  const auto& verdict = rec.waits[2];
  for (int row = 11; row <= 13; ++row) EXPECT_EQ(verdict.Attr(row, 22), 0x23) << row;
}

// Q shuffles only answers of the same height; the labels stay 1, 2, 3 … from the top.
TEST(AnswerChoice, ShuffleSwapsOnlyAnswersOfEqualHeight) {
  const std::string body = Lines({"Q", "$", "-a", "+b", "-c", " c2", "-d", "-e", "#"});
  std::set<std::string> orders;
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    Recording rec;
    Start(rec, "Enter\nEnter\n", body);
    platform::SeedRandom(seed);
    AnswerChoice(0, ChoiceMode::Shuffled);
    // T = 7: R = 6, C = 22; answers from row 9, answer col C + 1 = 23.
    const auto& w = rec.waits[0];
    std::string order;
    for (int row = 9; row <= 14; ++row) {
      const std::string cells = ShotBytes(w, row, 23, 5);
      if (row == 11) {
        EXPECT_EQ(cells, "3. c ") << seed << ": the two-row answer keeps its rows";
        EXPECT_EQ(ShotBytes(w, 12, 23, 5), "   c2") << seed;
        continue;
      }
      if (row == 12) continue;
      const int label = row < 11 ? row - 8 : row - 9;
      EXPECT_EQ(cells.substr(0, 3), std::to_string(label) + ". ") << seed << " row " << row;
      order += cells[3];
    }
    std::string sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "abde") << seed;
    orders.insert(order);
    // The verdict follows the text under the bar, wherever the shuffle put it.
    EXPECT_EQ(Score().questionsRight, order[0] == 'b' ? 1 : 0) << seed;
  }
  EXPECT_GT(orders.size(), 1u) << "the shuffle never moved an answer";
}

TEST(AnswerChoice, ScriptOrderInModeOne) {
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    Recording rec;
    Start(rec, "Enter\nEnter\n", kThreeAnswers);
    platform::SeedRandom(seed);
    AnswerChoice(0, ChoiceMode::InOrder);
    EXPECT_EQ(ShotBytes(rec.waits[0], 11, 30, 9), S("1. карова"_866));
    EXPECT_EQ(ShotBytes(rec.waits[0], 12, 30, 9), S("2. корова"_866));
  }
}

// Layout table: the box width, the shifts of question and answers, and top > 0.
TEST(AnswerChoice, LayoutFollowsTheWidestPartAndTheTop) {
  struct Case {
    const char* what;
    std::string name;
    std::vector<std::string> body;
    int16_t top;
    int boxLeft, boxTop, boxRight;  // the frame's corners
    int questionRow, questionCol, answerRow, answerCol;
  } cases[] = {
      // W = 34 from the name: C = 22; question width 6 < answer width 8: question
      // at C + (8 - 6) div 2 = 23, answers at C + 1; T = 2, R = 9.
      {"short question and answers",
       "Incognito",
       {"Q", "$", "-abcd", "#"},
       0,
       20,
       8,
       58,
       9,
       23,
       12,
       23},
      // A name of 19 gives W = 44: C = 17.
      {"long pupil name",
       "Abcdefghijklmnopqrs",
       {"Q", "$", "-abcd", "#"},
       0,
       15,
       8,
       63,
       9,
       18,
       12,
       18},
      // Answer width 50 + 3 = 53 against question width 1 + 3 + 4 + 1 = 9:
      // W = 53, C = 12, question at C + (53 - 9) div 2 = 34.
      {"answers wider",
       "Incognito",
       {"abcd", "$", "-" + std::string(49, 'x'), "#"},
       0,
       10,
       8,
       67,
       9,
       34,
       12,
       13},
      // Question width 1 + 3 + 50 + 1 = 55 against 8: W = 55, C = 11; answers at
      // C + (55 - 8) div 2 + 2 = 36.
      {"question wider",
       "Incognito",
       {std::string(50, 'q'), "$", "-abcd", "#"},
       0,
       9,
       8,
       68,
       9,
       11,
       12,
       36},
      // Below a reading text of 5 lines: R = 5 + 2 + (20 - 5 - 2) div 2 = 13.
      {"below a reading text",
       "Incognito",
       {"Q", "$", "-abcd", "#"},
       5,
       20,
       12,
       58,
       13,
       23,
       16,
       23},
  };
  for (const Case& c : cases) {
    Recording rec;
    Start(rec, "Enter\nEnter\n", Lines(c.body));
    Session().pupilName = c.name;
    AnswerChoice(c.top, ChoiceMode::InOrder);
    ASSERT_FALSE(rec.waits.empty()) << c.what;
    const auto& w = rec.waits[0];
    EXPECT_EQ(w.Char(c.boxTop, c.boxLeft), 1) << c.what;
    EXPECT_EQ(w.Char(c.boxTop, c.boxRight), 2) << c.what;
    EXPECT_EQ(w.Char(c.questionRow, c.questionCol + 1), '1') << c.what;
    EXPECT_EQ(w.Char(c.questionRow, c.questionCol + 2), '.') << c.what;
    EXPECT_EQ(w.Char(c.answerRow, c.answerCol), '1') << c.what;
    EXPECT_EQ(w.Char(c.answerRow, c.answerCol + 1), '.') << c.what;
  }
}

// I: no task number, nothing counted, no end box; a right choice leaves the
// script at its end, a wrong one lets the lesson go on.
TEST(AnswerChoice, BranchQuestion) {
  const std::string body = Lines({"Go on?", "$", "+stop", "-more", "#", "@Q", "x", "$", "+a", "#"});
  struct Case {
    const char* keys;
    bool atEnd;
  } cases[] = {{"Enter\n", true}, {"Down\nEnter\n", false}};
  for (const Case& c : cases) {
    Recording rec;
    Start(rec, c.keys, body);
    AnswerChoice(0, ChoiceMode::Branch);
    EXPECT_EQ(rec.waits.size(), std::string(c.keys) == "Enter\n" ? 1u : 2u)
        << "no wait after the choice";
    EXPECT_EQ(Score().questionsGiven, 0) << c.keys;
    EXPECT_EQ(Score().questionsRight, 0) << c.keys;
    EXPECT_EQ(AtScriptEnd(), c.atEnd) << c.keys;
    if (!c.atEnd) {
      EXPECT_EQ(RestOfScript().substr(0, 4), "@Q\r\n");
    }
    EXPECT_EQ(Session().taskPrefix, "");
    EXPECT_EQ(Session().taskIndent, "");
    // " Go on?" without a number: W = 34, T = 3, C = 22, R = 8.
    EXPECT_EQ(ShotBytes(rec.waits[0], 8, 22, 7), " Go on?");
  }
}

// Esc with a declined give-up leaves the bar; with a confirmed one the choice is
// coloured, nothing is counted and no end box follows.
TEST(AnswerChoice, GiveUp) {
  {
    Recording rec;
    Start(rec, "Down\nEsc\nDown Enter\nEnter\nEnter\n", kThreeAnswers);
    AnswerChoice(0, ChoiceMode::InOrder);
    EXPECT_FALSE(Session().abortFlag);
    EXPECT_EQ(rec.waits.back().Attr(12, 22), 0x23) << "the bar stayed on answer 2";
    EXPECT_EQ(Score().questionsGiven, 1);
  }
  {
    Recording rec;
    Start(rec, "Down\nEsc\nEnter\n", kThreeAnswers);
    AnswerChoice(0, ChoiceMode::InOrder);
    EXPECT_TRUE(Session().abortFlag);
    EXPECT_EQ(Score().questionsGiven, 0);
    EXPECT_EQ(Score().questionsRight, 0);
    EXPECT_EQ(platform::CellAttr(12, 22), 0x23) << "the choice under the bar is coloured";
    EXPECT_EQ(platform::CellChar(14, 20), 3) << "no end box: the frame's corner stays";
    EXPECT_EQ(platform::CellChar(15, 23), 0xDB) << "below the box the background stays";
  }
}

// Praise is left out when a key is already waiting at the verdict.
TEST(AnswerChoice, NoEndMessageWhileAKeyWaits) {
  Recording rec;
  Start(rec, "Down\nEnter Enter\n", kThreeAnswers);
  AnswerChoice(0, ChoiceMode::InOrder);
  EXPECT_EQ(RowBytes(16, 21, 36), std::string(36, ' '));
  EXPECT_EQ(platform::CellChar(14, 20), 10) << "the end box is still drawn";
  EXPECT_EQ(Score().questionsRight, 1);
}

// Bodies outside the data model are refused in every mode: the notice stands
// until Enter, nothing is counted, the screen is left as it was, and the script
// goes on after the body.
TEST(AnswerChoice, BodiesOutsideTheDataModelAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> body;
    std::string rest;  // what is left of the script
    refusal_notice::Kind kind = refusal_notice::Kind::DoesNotFit;
  };
  std::vector<std::string> many = {"Q", "$"};
  for (int i = 0; i < 26; ++i) many.push_back("-" + std::to_string(i));
  many.insert(many.end(), {"#", "@T"});
  std::vector<std::string> tall = {"Q", "$"};
  for (int i = 0; i < 18; ++i) tall.push_back("-" + std::to_string(i));
  tall.insert(tall.end(), {"#", "@T"});
  const Case cases[] = {
      {"no answer at all", {"Q", "$", "#", "@T"}, "@T", refusal_notice::Kind::Empty},
      {"script ends before the $ line", {"Q", "more"}, "", refusal_notice::Kind::Empty},
      {"26 answers", many, "@T"},
      {"19 lines are taller than the screen", tall, "@T"},
  };
  for (const Case& c : cases) {
    for (ChoiceMode mode : {ChoiceMode::Shuffled, ChoiceMode::InOrder, ChoiceMode::Branch}) {
      const std::string what =
          std::string(c.what) + ", mode " + std::to_string(static_cast<int>(mode));
      Recording rec;
      Start(rec, refusal_notice::kKeys, Lines(c.body));
      const Cells before = exercise_screens::ScreenNow();
      const int code = RunUntilHaltF([mode] { AnswerChoice(0, mode); });
      EXPECT_EQ(code, -1) << what;
      ASSERT_EQ(static_cast<int>(rec.waits.size()), refusal_notice::kWaits) << what;
      for (const auto& w : rec.waits)
        EXPECT_TRUE(refusal_notice::ShowsNotice(w.text, c.kind)) << what;
      EXPECT_EQ(CountKind(rec.sounds, SoundEvent::Bell), 0) << what;
      EXPECT_EQ(Score().questionsGiven, 0) << what;
      EXPECT_EQ(Score().questionsRight, 0) << what;
      EXPECT_FALSE(Session().abortFlag) << what;
      EXPECT_FALSE(Session().giveUpLock) << what;
      EXPECT_EQ(RestOfScript(), c.rest) << what;
      EXPECT_SCREEN(before, exercise_screens::ScreenNow());
    }
  }
}

// Bodies at the edge of the data model that are still shown.
TEST(AnswerChoice, BodiesAtTheEdgeOfTheDataModel) {
  struct Case {
    const char* what;
    std::vector<std::string> body;
  };
  std::vector<std::string> fits = {"Q", "$"};
  for (int i = 0; i < 17; ++i) fits.push_back("-" + std::to_string(i));
  fits.push_back("#");
  const Case cases[] = {
      {"18 lines fit", fits},
      {"list without # keeps its last answer", {"Q", "$", "-a", "+b"}},
  };
  for (const Case& c : cases) {
    Recording rec;
    Start(rec, "Down\nEnter\nEnter\n", Lines(c.body));
    const int code = RunUntilHaltF([] { AnswerChoice(0, ChoiceMode::InOrder); });
    EXPECT_EQ(code, -1) << c.what;
    EXPECT_EQ(CountKind(rec.sounds, SoundEvent::Bell), 0) << c.what;
    ASSERT_EQ(rec.waits.size(), 3u) << c.what;
    EXPECT_FALSE(refusal_notice::ShowsNotice(rec.waits[0].text)) << c.what;
    EXPECT_EQ(RestOfScript(), "") << c.what;
    EXPECT_EQ(Score().questionsGiven, 1) << c.what;
  }
  // The unfinished list: Down then Enter takes "b", which is right.
  Recording rec;
  Start(rec, "Down\nEnter\nEnter\n", Lines({"Q", "$", "-a", "+b"}));
  AnswerChoice(0, ChoiceMode::InOrder);
  EXPECT_EQ(Score().questionsRight, 1);
}

// Lines wider than the screen are cut so that the box keeps to columns 0..78.
TEST(AnswerChoice, WideBodiesAreCut) {
  Recording rec;
  Start(rec, "Enter\nEnter\n",
        Lines({std::string(200, 'q'), "$", "-" + std::string(200, 'a'), "#"}));
  AnswerChoice(0, ChoiceMode::InOrder);
  const auto& w = rec.waits[0];
  EXPECT_EQ(w.Char(8, 0), 1);   // W = 74: C = 2, frame from column 0 ...
  EXPECT_EQ(w.Char(8, 78), 2);  // ... to column 78
  EXPECT_EQ(w.Attr(9, 79), 0x10) << "the shadow is column 79";
  EXPECT_EQ(w.Char(9, 77), 220);
  EXPECT_EQ(w.Char(12, 3), '1');
}
