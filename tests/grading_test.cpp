// The grading screen: plural endings, the mark of every rule at its limits, the
// layout of the summary, the mark and the comment, and when no screen is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/key_reader.h"
#include "platform/cp866.h"
#include "platform/textmode.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "tests/support/sound_recorder.h"
#include "tests/support/test_support.h"

using namespace platform::literals;
using testing_support::FreshMachine;
using testing_support::FreshRecordingMachine;
using testing_support::Recording;
using testing_support::RunUntilHaltF;

namespace {

struct Counts {
  int16_t qg = 0, qr = 0, lg = 0, lr = 0, sg = 0, sr = 0, jg = 0, jr = 0;
};

void SetCounts(char kind, const Counts& c) {
  ScoreState& s = Score();
  s.lastTaskKind = kind;
  s.questionsGiven = c.qg;
  s.questionsRight = c.qr;
  s.lettersGiven = c.lg;
  s.lettersRight = c.lr;
  s.signsGiven = c.sg;
  s.signsRight = c.sr;
  s.joinsGiven = c.jg;
  s.joinsRight = c.jr;
}

std::vector<uint8_t> Snapshot() {
  return {platform::TextMemory(), platform::TextMemory() + platform::kTextBytes};
}

// Text-area row as it must read: the text from column 21, blanks to column 59.
std::string AreaRow(std::string_view text) {
  std::string s(text);
  s.resize(39, ' ');
  return s;
}

}  // namespace

TEST(PluralEndings, FollowTheLastDigitExceptFiveToNineteen) {
  struct Case {
    int16_t n;
    std::string_view question, error;
  } cases[] = {
      {0, "ов"_866, "ок"_866},  {1, "", "ку"_866},        {2, "а"_866, "ки"_866},
      {3, "а"_866, "ки"_866},   {4, "а"_866, "ки"_866},   {5, "ов"_866, "ок"_866},
      {11, "ов"_866, "ок"_866}, {12, "ов"_866, "ок"_866}, {19, "ов"_866, "ок"_866},
      {20, "ов"_866, "ок"_866}, {21, "", "ку"_866},       {22, "а"_866, "ки"_866},
      {25, "ов"_866, "ок"_866}, {101, "", "ку"_866},      {111, "", "ку"_866},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuestionEnding(c.n), c.question) << c.n;
    EXPECT_EQ(ErrorEnding(c.n), c.error) << c.n;
  }
}

TEST(GradeTask, EveryRuleAtItsLimits) {
  struct Case {
    char kind;
    Counts c;
    int16_t mark;
  } cases[] = {
      // Q: by the number of errors alone.
      {'Q', {10, 10}, 5},
      {'Q', {10, 9}, 4},
      {'Q', {10, 8}, 4},
      {'Q', {10, 7}, 3},
      {'Q', {10, 6}, 2},
      {'Q', {10, 5}, 2},
      {'Q', {10, 4}, 1},
      {'Q', {5, 3}, 4},
      // O and R: against a quarter, a half and three quarters of the questions.
      {'O', {8, 8}, 5},
      {'O', {8, 6}, 4},
      {'O', {8, 5}, 3},
      {'O', {8, 4}, 3},
      {'O', {8, 3}, 2},
      {'O', {8, 2}, 2},
      {'O', {8, 1}, 1},
      {'O', {1, 0}, 1},
      {'O', {2, 1}, 3},
      {'R', {8, 6}, 4},
      {'R', {8, 1}, 1},
      // W: against the given total of all four pairs.
      {'W', {0, 0, 6, 6, 0, 0, 4, 4}, 5},
      {'W', {0, 0, 6, 4, 0, 0, 4, 4}, 4},
      {'W', {0, 0, 6, 3, 0, 0, 4, 4}, 3},
      {'W', {0, 0, 6, 1, 0, 0, 4, 4}, 3},
      {'W', {0, 0, 6, 0, 0, 0, 4, 4}, 2},
      {'W', {0, 0, 6, 0, 0, 0, 4, 3}, 2},
      {'W', {0, 0, 6, 0, 0, 0, 4, 2}, 1},
      // D: orthographic (letters, joins) and syntactic (signs) errors together.
      {'D', {0, 0, 10, 10, 20, 20, 5, 5}, 5},
      {'D', {0, 0, 10, 8, 20, 16, 5, 5}, 4},
      {'D', {0, 0, 10, 9, 20, 16, 5, 4}, 4},
      {'D', {0, 0, 10, 7, 20, 16, 5, 5}, 3},
      {'D', {0, 0, 10, 8, 20, 15, 5, 5}, 3},
      {'D', {0, 0, 10, 6, 20, 13, 5, 5}, 3},
      {'D', {0, 0, 10, 5, 20, 20, 5, 5}, 2},
      {'D', {0, 0, 10, 2, 20, 6, 5, 5}, 2},
      {'D', {0, 0, 10, 1, 20, 20, 5, 5}, 1},
      {'D', {0, 0, 10, 10, 20, 5, 5, 5}, 1},
      // The question pair counts as an error in D as well, but in neither L nor P.
      {'D', {3, 0, 0, 0, 0, 0, 0, 0}, 5},
  };
  for (const Case& c : cases) {
    FreshMachine("Enter");
    SetCounts(c.kind, c.c);
    EXPECT_EQ(MarkForCounters(), c.mark) << c.kind << " " << c.c.qg << "/" << c.c.qr;
    EXPECT_EQ(RunUntilHaltF([] { GradeTask(); }), -1);
    EXPECT_EQ(Score().grade, c.mark)
        << c.kind << " " << c.c.qg << "/" << c.c.qr << " " << c.c.lg << "/" << c.c.lr << " "
        << c.c.sg << "/" << c.c.sr << " " << c.c.jg << "/" << c.c.jr;
  }
}

// Each limit of each rule from both sides, one counter moved at a time, so that
// moving any limit by one changes a mark here.
TEST(GradeTask, EveryLimitFromBothSides) {
  struct Case {
    char kind;
    Counts c;
    int16_t mark;
  } cases[] = {
      // Q: 0 | 1-2 | 3 | 4-5 | 6 errors and more.
      {'Q', {20, 20}, 5},
      {'Q', {20, 19}, 4},
      {'Q', {20, 18}, 4},
      {'Q', {20, 17}, 3},
      {'Q', {20, 16}, 2},
      {'Q', {20, 15}, 2},
      {'Q', {20, 14}, 1},
      // O, R: with 7 questions a quarter is 1, a half 3, three quarters 5 (rounded down).
      {'O', {7, 7}, 5},
      {'O', {7, 6}, 4},
      {'O', {7, 5}, 3},
      {'O', {7, 4}, 3},
      {'O', {7, 3}, 2},
      {'O', {7, 2}, 2},
      {'O', {7, 1}, 1},
      {'R', {7, 6}, 4},
      {'R', {7, 5}, 3},
      {'R', {7, 3}, 2},
      {'R', {7, 1}, 1},
      // W: with 13 given in all, the limits are 3, 6 and 9 errors.
      {'W', {0, 0, 13, 10}, 4},
      {'W', {0, 0, 13, 9}, 3},
      {'W', {0, 0, 13, 7}, 3},
      {'W', {0, 0, 13, 6}, 2},
      {'W', {0, 0, 13, 4}, 2},
      {'W', {0, 0, 13, 3}, 1},
      {'W', {0, 0, 3, 3, 10, 7}, 4},
      {'W', {0, 0, 3, 3, 10, 6}, 3},
      // D: letters and joins (L) at most 2 / 4 / 8 together with signs (P) at most 4 / 7 / 14.
      {'D', {0, 0, 9, 9, 20, 19}, 4},
      {'D', {0, 0, 9, 8, 20, 20}, 4},
      {'D', {0, 0, 9, 7, 20, 16}, 4},
      {'D', {0, 0, 9, 6, 20, 16}, 3},
      {'D', {0, 0, 9, 7, 20, 15}, 3},
      {'D', {0, 0, 9, 9, 20, 20, 5, 3}, 4},
      {'D', {0, 0, 9, 9, 20, 20, 5, 2}, 3},
      {'D', {0, 0, 9, 5, 20, 13}, 3},
      {'D', {0, 0, 9, 4, 20, 13}, 2},
      {'D', {0, 0, 9, 9, 20, 13}, 3},
      {'D', {0, 0, 9, 9, 20, 12}, 2},  // signs 7, then 8
      {'D', {0, 0, 9, 1, 20, 6}, 2},
      {'D', {0, 0, 9, 0, 20, 6}, 1},
      {'D', {0, 0, 9, 9, 20, 6}, 2},
      {'D', {0, 0, 9, 9, 20, 5}, 1},
  };
  for (const Case& c : cases) {
    FreshMachine();
    SetCounts(c.kind, c.c);
    EXPECT_EQ(MarkForCounters(), c.mark)
        << c.kind << " " << c.c.qg << "/" << c.c.qr << " " << c.c.lg << "/" << c.c.lr << " "
        << c.c.sg << "/" << c.c.sr << " " << c.c.jg << "/" << c.c.jr;
  }
}

TEST(GradeTask, NoScreenAfterGivingUpOrWithoutAGradedKind) {
  struct Case {
    char kind;
    bool abort;
  } cases[] = {{'Q', true}, {'D', true}, {' ', false}, {'T', false}, {'I', false}, {'d', false}};
  for (const Case& c : cases) {
    FreshMachine();  // no keys: any key read would end the run
    FillScreen();
    SetCounts(c.kind, {5, 3});
    Session().abortFlag = c.abort;
    const auto before = Snapshot();
    EXPECT_EQ(RunUntilHaltF([] { GradeTask(); }), -1) << c.kind;
    EXPECT_EQ(Score().grade, 10) << c.kind;
    EXPECT_EQ(Snapshot(), before) << c.kind;
    EXPECT_EQ(Screen().depth, 0);
  }
}

TEST(GradeTask, QuestionSummaryMarkAndComment) {
  Recording rec;
  FreshRecordingMachine("Esc\nEnter", rec);
  FillScreen();
  const auto before = Snapshot();
  SetCounts('Q', {5, 3});
  ASSERT_EQ(RunUntilHaltF([] { GradeTask(); }), -1);
  EXPECT_EQ(Score().grade, 4);
  EXPECT_EQ(Snapshot(), before) << "the screen under the grading screen comes back";
  EXPECT_FALSE(Session().giveUpLock);
  ASSERT_EQ(rec.waits.size(), 2u);
  EXPECT_EQ(rec.waits[1].text, rec.waits[0].text) << "Esc opens no dialog here";

  const auto& w = rec.waits[0];
  // Frame, divider and the header band with its shadow.
  EXPECT_EQ(w.Char(4, 20), 1);
  EXPECT_EQ(w.Char(17, 60), 12);
  EXPECT_EQ(w.Char(6, 20), 10);
  EXPECT_EQ(w.Char(6, 21), 11);
  EXPECT_EQ(w.Char(6, 22), 11);
  for (int c = 23; c <= 59; ++c) EXPECT_EQ(w.Char(6, c), 17) << c;
  EXPECT_EQ(w.Char(6, 60), 12);
  for (int c = 22; c <= 58; ++c) EXPECT_EQ(w.Attr(5, c), 0x67) << c;
  EXPECT_EQ(w.Char(5, 59), 220);
  // "Incognito": a heading of 27 characters from column 27.
  EXPECT_EQ(w.Bytes(5, 27, 27), "Ваши pезультаты, Incognito!"_866);
  EXPECT_EQ(w.Char(5, 26), ' ');
  // The second box shares the bottom edge; the prompt is highlighted.
  EXPECT_EQ(w.Char(17, 20), 10);
  EXPECT_EQ(w.Char(17, 40), 11);
  EXPECT_EQ(w.Char(20, 20), 3);
  EXPECT_EQ(w.Bytes(19, 32, 17), " Нажмите <Enter> "_866);
  for (int c = 32; c <= 48; ++c) EXPECT_EQ(w.Attr(19, c), 0x43) << c;
  EXPECT_EQ(w.Attr(19, 31), 0x20);

  EXPECT_EQ(w.Bytes(8, 21, 39), AreaRow("     Вы ответили на  5 вопpосов,"_866));
  EXPECT_EQ(w.Bytes(9, 21, 39), AreaRow("     из них на  3 пpавильно."_866));
  EXPECT_EQ(w.Attr(8, 41), 0x23);  // the number, right-aligned in two cells
  EXPECT_EQ(w.Attr(8, 42), 0x23);
  EXPECT_EQ(w.Attr(8, 40), 0x20);
  EXPECT_EQ(w.Attr(8, 43), 0x20);
  EXPECT_EQ(w.Bytes(10, 21, 39), AreaRow(""));
  EXPECT_EQ(w.Bytes(11, 21, 26), "     Я ставлю Вам оценку  "_866);
  EXPECT_EQ(w.Char(11, 47), 204);
  EXPECT_EQ(w.Char(11, 48), 205);
  EXPECT_EQ(w.Attr(11, 47), 0x25);
  EXPECT_EQ(w.Attr(11, 48), 0x25);
  EXPECT_EQ(w.Bytes(11, 49, 2), " .");
  EXPECT_EQ(w.Attr(11, 50), 0x20);
  EXPECT_EQ(w.Bytes(13, 21, 39), AreaRow("   Вы хоpошо спpавились с заданием."_866));
  EXPECT_EQ(w.Bytes(14, 21, 39), AreaRow(""));
}

TEST(GradeTask, CommentForEveryMark) {
  struct Case {
    int16_t right;  // of ten questions
    int16_t mark;
    std::string_view first, second;
  } cases[] = {
      {4, 1, "             Очень плохо!"_866, "   Вы совеpшенно не знаете матеpиал!"_866},
      {5, 2, "                Плохо!"_866, "     Повтоpите матеpиал еще pаз!"_866},
      {7, 3, "    Удовлетвоpительно. Советую Вам"_866, "    повтоpить матеpиал еще pаз."_866},
      {9, 4, "   Вы хоpошо спpавились с заданием."_866, ""},
      {10, 5, "              Отлично !!!"_866, ""},
  };
  for (const Case& c : cases) {
    Recording rec;
    FreshRecordingMachine("Enter", rec);
    SetCounts('Q', {10, c.right});
    ASSERT_EQ(RunUntilHaltF([] { GradeTask(); }), -1);
    ASSERT_EQ(rec.waits.size(), 1u);
    const auto& w = rec.waits[0];
    EXPECT_EQ(w.Char(11, 47), 196 + 2 * c.mark);
    EXPECT_EQ(w.Char(11, 48), 197 + 2 * c.mark);
    EXPECT_EQ(w.Bytes(13, 21, 39), AreaRow(c.first)) << c.mark;
    EXPECT_EQ(w.Bytes(14, 21, 39), AreaRow(c.second)) << c.mark;
    EXPECT_EQ(w.Bytes(15, 21, 39), AreaRow("")) << c.mark;
  }
}

TEST(GradeTask, PunctuationAndLetterSummaries) {
  {
    Recording rec;
    FreshRecordingMachine("Enter", rec);
    SetCounts('D', {0, 0, 10, 8, 20, 15, 0, 0});  // L = 2, P = 5: mark 3
    ASSERT_EQ(RunUntilHaltF([] { GradeTask(); }), -1);
    EXPECT_EQ(Score().grade, 3);
    const auto& w = rec.waits.at(0);
    EXPECT_EQ(w.Bytes(8, 21, 39), AreaRow("        Вы сделали   7 ошибок."_866));
    for (int c = 40; c <= 42; ++c) EXPECT_EQ(w.Attr(8, c), 0x23) << c;  // the count, width 3
    EXPECT_EQ(w.Attr(8, 39), 0x20);
    EXPECT_EQ(w.Attr(8, 43), 0x20);
    EXPECT_EQ(w.Bytes(9, 21, 39), AreaRow("      Из них синтаксических - 5,"_866));
    EXPECT_EQ(w.Attr(9, 51), 0x23);
    EXPECT_EQ(w.Attr(9, 52), 0x20);
    EXPECT_EQ(w.Bytes(10, 21, 39), AreaRow("      оpфогpафических - 2."_866));
    EXPECT_EQ(w.Char(12, 47), 202);
    EXPECT_EQ(w.Bytes(14, 21, 39), AreaRow("    Удовлетвоpительно. Советую Вам"_866));
    EXPECT_EQ(w.Bytes(15, 21, 39), AreaRow("    повтоpить матеpиал еще pаз."_866));
  }
  {
    Recording rec;
    FreshRecordingMachine("Enter", rec);
    SetCounts('W', {0, 0, 6, 3, 0, 0, 4, 4});  // G = 10, E = 3: mark 3
    ASSERT_EQ(RunUntilHaltF([] { GradeTask(); }), -1);
    EXPECT_EQ(Score().grade, 3);
    const auto& w = rec.waits.at(0);
    EXPECT_EQ(w.Bytes(8, 21, 39), AreaRow("        Вы сделали   3 ошибки."_866));
    EXPECT_EQ(w.Bytes(9, 21, 39), AreaRow(""));
    EXPECT_EQ(w.Bytes(10, 21, 26), "     Я ставлю Вам оценку  "_866);
    EXPECT_EQ(w.Char(10, 47), 202);
    EXPECT_EQ(w.Bytes(12, 21, 39), AreaRow("    Удовлетвоpительно. Советую Вам"_866));
  }
}

TEST(GradeTask, HeadingPlacementByNameLength) {
  struct Case {
    std::string name;
    int start;
  } cases[] = {
      {"Incognito", 27},
      {"Abcdefghijklmnopqrs", 22},  // 19 characters: a heading of 37
      {"Abcdefghijklmnopqr", 23},   // 36
      {"Ab", 31},                   // 20: 23 + 16 div 2
  };
  for (const Case& c : cases) {
    Recording rec;
    FreshRecordingMachine("Enter", rec);
    Session().pupilName = c.name;
    SetCounts('Q', {1, 1});
    ASSERT_EQ(RunUntilHaltF([] { GradeTask(); }), -1);
    const auto& w = rec.waits.at(0);
    const std::string heading = std::string("Ваши pезультаты, "_866) + c.name + "!";
    EXPECT_EQ(w.Bytes(5, c.start, static_cast<int>(heading.size())), heading) << c.name;
    EXPECT_EQ(w.Char(5, c.start - 1), ' ') << c.name;
    EXPECT_EQ(w.Char(5, 59), 220) << c.name;
  }
}
