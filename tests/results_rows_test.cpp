// The rows of the results log: counter cells, the title rows and their wrapping,
// the lesson's top row, and the rows AddResultsRow appends.
#include "shell/results_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/key_reader.h"
#include "platform/cp866.h"
#include "platform/dosmem.h"
#include "platform/textmode.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "shell/lesson_outcome.h"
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

const std::string kBar = "\xB3";
const std::string kEmptyCells = "\xB3       \xB3       \xB3       \xB3       \xB3";

std::string Pad(std::string s, size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

// A title of `n` characters made of words of `word` letters.
std::string Words(size_t n, size_t word) {
  std::string s;
  while (s.size() < n) s += (s.size() % (word + 1) == word) ? ' ' : 'a';
  return s;
}

}  // namespace

TEST(CounterCell, RightAlignedRightCountAndGivenCount) {
  struct Case {
    int16_t given, right;
    std::string cell;
  } cases[] = {
      {10, 7, kBar + "  7/10 "},
      {100, 100, kBar + "100/100"},
      {0, 0, kBar + "  0/0  "},
      {5, 5, kBar + "  5/5  "},
      // Longer than the cell: not cut.
      {1234, 5, kBar + "  5/1234"},
      {1000, 1000, kBar + "1000/1000"},
      {-1, -2, kBar + " -2/-1 "},
  };
  FreshMachine();
  for (const Case& c : cases) EXPECT_EQ(CounterCell(c.given, c.right), c.cell) << c.given;
  Session().abortFlag = true;
  EXPECT_EQ(CounterCell(10, 7), kBar + std::string(" Отказ "_866));
}

TEST(BuildTitleRows, PadsShortTitlesAndWrapsLongOnes) {
  const std::string sixty = Words(60, 6);  // "aaaaaa aaaaaa ..." blanks at 7, 14, ...
  struct Case {
    std::string title;
    std::string row, row2;
  } cases[] = {
      {"", Pad("7" + kBar, 45), ""},
      {Words(43, 5), "7" + kBar + Words(43, 5), ""},
      // The row "7│" + title breaks at the last blank within its first 46
      // characters: position 44 (title index 41).
      {sixty, Pad("7" + kBar + sixty.substr(0, 41), 45),
       Pad(" " + kBar + sixty.substr(42), 45) + kEmptyCells},
      // A rest of exactly 43 characters still gets the empty cells ...
      {std::string(43, 'b') + " " + std::string(43, 'c'),
       Pad("7" + kBar + std::string(43, 'b'), 45), " " + kBar + std::string(43, 'c') + kEmptyCells},
      // ... a longer rest neither padding nor cells.
      {std::string(43, 'b') + " " + std::string(44, 'c'),
       Pad("7" + kBar + std::string(43, 'b'), 45), " " + kBar + std::string(44, 'c')},
      // A blank right at position 46 keeps 45 characters in the first row.
      {std::string(43, 'b') + " x", "7" + kBar + std::string(43, 'b'),
       Pad(" " + kBar + "x", 45) + kEmptyCells},
  };
  for (const Case& c : cases) {
    FreshMachine();
    Lesson().classNumber = 7;
    Results().lessonTitle = c.title;
    BuildTitleRows();
    EXPECT_EQ(Results().resultRow, c.row) << c.title;
    EXPECT_EQ(Results().resultRow2, c.row2) << c.title;
  }
}

TEST(BuildTitleRows, TitleWithoutBlankScoldsTheAuthorAndMovesToTheSecondRow) {
  FreshMachine();
  FillScreen();
  Lesson().classNumber = 5;
  const std::string title = std::string(50, 'z') + " end";
  Results().lessonTitle = title;
  BuildTitleRows();
  EXPECT_EQ(Results().resultRow, std::string(45, ' '));
  EXPECT_EQ(Results().resultRow2, " " + kBar + "5" + kBar + title);
  EXPECT_EQ(RowBytes(0, 0, 13), "Брумка дуpак!"_866);
  EXPECT_EQ(platform::CellAttr(0, 0), 0x07);
  EXPECT_EQ(RowBytes(0, 13, 67), std::string(67, ' '));
  EXPECT_EQ(RowBytes(12, 0, 80), std::string(80, ' '));
}

TEST(BuildTitleRows, CutsTheRowTo255Characters) {
  FreshMachine();
  Lesson().classNumber = 9;
  Results().lessonTitle = Words(255, 10);
  BuildTitleRows();
  EXPECT_EQ(Results().resultRow.size(), 45u);
  // 2 + 255 characters cut to 255; the rest after the break goes on row 2.
  EXPECT_EQ(Results().resultRow.size() - 2 + Results().resultRow2.size() - 2 + 1, 253u)
      << Results().resultRow2;
}

TEST(DrawTopRow, ClassGlyphsWordStripAndRightAlignedTitle) {
  struct Case {
    int16_t classNumber;
    std::string title;
  } cases[] = {{7, "0123456789"}, {5, ""}, {9, std::string(100, 'x') + "tail"}};
  for (const Case& c : cases) {
    FreshMachine();
    FillScreen();
    Lesson().classNumber = c.classNumber;
    Results().lessonTitle = c.title;
    DrawTopRow();
    for (int col = 0; col < 80; ++col) EXPECT_EQ(platform::CellAttr(0, col), 0x20) << col;
    const std::string word = "\xBE\xBF\xC0\xC1\xC2\xC3\xC4\xC5\xC4\xC5";
    if (c.title.size() <= 64) {  // longer titles run over the strip
      EXPECT_EQ(platform::CellChar(0, 1), 180 + 2 * (c.classNumber - 5));
      EXPECT_EQ(platform::CellChar(0, 2), 181 + 2 * (c.classNumber - 5));
      EXPECT_EQ(RowBytes(0, 5, 10), word);
    }
    EXPECT_EQ(platform::CellChar(0, 79), ' ');
    EXPECT_EQ(platform::CellChar(1, 0), 0xDB) << "row 1 untouched";
  }
  // A 10-character title takes columns 69 to 78.
  FreshMachine();
  Lesson().classNumber = 7;
  Results().lessonTitle = "0123456789";
  DrawTopRow();
  EXPECT_EQ(RowBytes(0, 68, 12), " 0123456789 ");
  EXPECT_EQ(RowBytes(0, 0, 5), std::string(" \xB8\xB9  "));
  // A title longer than the row shows its end, from column 0.
  Results().lessonTitle = std::string(100, 'x') + "tail";
  DrawTopRow();
  EXPECT_EQ(RowBytes(0, 75, 4), "tail");
  EXPECT_EQ(RowBytes(0, 0, 75), std::string(75, 'x'));
}

TEST(AddResultsRow, NothingPendingLogsNothing) {
  FreshMachine();
  Results().resultRow = "-";
  Score().lastTaskKind = 'Q';  // would ask for Enter if the grading screen came
  EXPECT_EQ(RunUntilHaltF([] { AddResultsRow(); }), -1);
  EXPECT_TRUE(Results().rows.empty());
}

TEST(AddResultsRow, UngradedLessonCountsAsFullMarks) {
  FreshMachine();
  Lesson().classNumber = 6;
  Results().lessonTitle = "Text pages only";
  BuildTitleRows();
  Score().lastTaskKind = ' ';
  Score().questionsGiven = 3;
  EXPECT_EQ(RunUntilHaltF([] { AddResultsRow(); }), -1);
  ASSERT_EQ(Results().rows.size(), 1u);
  const std::string cell = kBar + "100/100";
  EXPECT_EQ(Results().rows[0],
            Pad("6" + kBar + "Text pages only", 45) + cell + cell + cell + cell + kBar + "5");
  EXPECT_EQ(Results().rows[0].size(), 79u);
  EXPECT_EQ(Score().grade, 5);
  EXPECT_EQ(Results().resultRow, "-");
  for (int c = 0; c < 80; ++c) {
    EXPECT_EQ(platform::CellChar(0, c), 0xDB);
    EXPECT_EQ(platform::CellAttr(0, c), 0x21);
  }
}

TEST(AddResultsRow, GradedLessonWithAWrappedTitle) {
  FreshMachine("Enter");
  Lesson().classNumber = 8;
  const std::string title = Words(60, 6);
  Results().lessonTitle = title;
  BuildTitleRows();
  ScoreState& s = Score();
  s.lastTaskKind = 'Q';
  s.questionsGiven = 5;
  s.questionsRight = 3;
  EXPECT_EQ(RunUntilHaltF([] { AddResultsRow(); }), -1);
  ASSERT_EQ(Results().rows.size(), 2u);
  EXPECT_EQ(Results().rows[0], Pad("8" + kBar + title.substr(0, 41), 45) + kBar + "  3/5  " + kBar +
                                   "  0/0  " + kBar + "  0/0  " + kBar + "  0/0  " + kBar + "4");
  EXPECT_EQ(Results().rows[1], Pad(" " + kBar + title.substr(42), 45) + kEmptyCells);
  // Nothing is pending any more: a second call logs nothing.
  EXPECT_EQ(RunUntilHaltF([] { AddResultsRow(); }), -1);
  EXPECT_EQ(Results().rows.size(), 2u);
}

TEST(AddResultsRow, GivingUpShowsRefusedCellsAndNoMark) {
  FreshMachine();
  Lesson().classNumber = 5;
  Results().lessonTitle = "Lesson";
  BuildTitleRows();
  Score().lastTaskKind = 'D';
  Session().abortFlag = true;
  EXPECT_EQ(RunUntilHaltF([] { AddResultsRow(); }), -1);
  ASSERT_EQ(Results().rows.size(), 1u);
  const std::string refused = kBar + std::string(" Отказ "_866);
  EXPECT_EQ(Results().rows[0],
            Pad("5" + kBar + "Lesson", 45) + refused + refused + refused + refused + kBar + " ");
}

TEST(AddResultsRow, FirstLessonWithoutTitleStartsWithTheQuestionsCell) {
  FreshMachine();
  ASSERT_EQ(Results().resultRow, "");
  EXPECT_EQ(RunUntilHaltF([] { AddResultsRow(); }), -1);
  ASSERT_EQ(Results().rows.size(), 1u);
  EXPECT_EQ(Results().rows[0].substr(0, 8), kBar + "100/100");
  EXPECT_EQ(Results().rows[0].size(), 34u);
}

TEST(AddResultsRow, RowsAreChargedToTheHeapAndCutTo99Characters) {
  FreshMachine();
  Lesson().classNumber = 7;
  Results().lessonTitle = std::string(40, 'a') + " " + std::string(150, 'b');
  BuildTitleRows();
  const size_t before = platform::HeapUsed();
  EXPECT_EQ(RunUntilHaltF([] { AddResultsRow(); }), -1);
  ASSERT_EQ(Results().rows.size(), 2u);
  EXPECT_EQ(Results().rows[1], " " + kBar + std::string(97, 'b'));
  EXPECT_GE(platform::HeapUsed(), before + 79 + 99);
}

TEST(AddResultsRow, AFullLogRefusesNewRowsWithABell) {
  Recording rec;
  FreshRecordingMachine("", rec);
  Results().rows.assign(kMaxResultsRows - 1, std::string("row"));
  Lesson().classNumber = 7;
  Results().lessonTitle = Words(60, 6);  // two rows, room for one
  BuildTitleRows();
  EXPECT_EQ(RunUntilHaltF([] { AddResultsRow(); }), -1);
  ASSERT_EQ(Results().rows.size(), static_cast<size_t>(kMaxResultsRows));
  EXPECT_EQ(Results().rows.back().substr(0, 1), "7");
  EXPECT_EQ(testing_support::CountKind(rec.sounds, testing_support::SoundEvent::Bell), 1);
  EXPECT_EQ(Results().resultRow, "-");
}

namespace {
std::vector<LessonOutcome> heard;
void Hear(const LessonOutcome& o) {
  heard.push_back(o);
}
}  // namespace

// The hook hears every logged row with the lesson's own counters (not the
// 100/100 a row without a grading screen shows), and RestoreResultsRows builds
// the very rows AddResultsRow logged from what the hook heard.
TEST(LessonOutcomeHook, HearsEveryRowAndItsRowsCanBeRebuilt) {
  struct Case {
    const char* keys;
    char kind;
    bool gaveUp;
    std::string title;
    int16_t mark;
  } cases[] = {
      {"Enter", 'Q', false, Words(60, 6), 1},  // graded (9 errors), wrapped title
      {"", ' ', false, "Text pages only", 0},  // no grading screen
      {"", 'D', true, "Given up", 0},
      {"", ' ', false, std::string(40, 'a') + " " + std::string(150, 'b'), 0},  // cut row
  };
  for (const Case& c : cases) {
    FreshMachine(c.keys);
    heard.clear();
    SetLessonOutcomeHook(Hear);
    Session().pupilName = "Ivan";
    Session().pupilSurname = "Petrov";
    Lesson().classNumber = 8;
    Lesson().menuPath = {"Root", "Spelling"};
    Results().lessonTitle = c.title;
    BuildTitleRows();
    ScoreState& s = Score();
    s.lastTaskKind = c.kind;
    s.questionsGiven = 5;
    s.questionsRight = 3;
    s.lettersGiven = 7;
    s.joinsRight = 1;
    Session().abortFlag = c.gaveUp;
    EXPECT_EQ(RunUntilHaltF([] { AddResultsRow(); }), -1);
    SetLessonOutcomeHook(nullptr);
    ASSERT_EQ(heard.size(), 1u) << c.title;
    const LessonOutcome& o = heard[0];
    EXPECT_EQ(o.name, "Ivan");
    EXPECT_EQ(o.surname, "Petrov");
    EXPECT_EQ(o.classNumber, 8);
    EXPECT_EQ(o.title, c.title);
    EXPECT_EQ(o.menuPath, (std::vector<std::string>{"Root", "Spelling"}));
    EXPECT_EQ(o.questionsGiven, 5);
    EXPECT_EQ(o.questionsRight, 3);
    EXPECT_EQ(o.lettersGiven, 7);
    EXPECT_EQ(o.joinsRight, 1);
    EXPECT_EQ(o.mark, c.mark);
    EXPECT_EQ(o.gaveUp, c.gaveUp);

    const std::vector<std::string> logged = Results().rows;
    Results().rows.clear();
    Session().abortFlag = false;  // the rebuilt rows take the give-up from the outcome
    RestoreResultsRows(o);
    EXPECT_EQ(Results().rows, logged) << c.title;
  }
}
