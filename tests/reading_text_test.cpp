// The reading-text exercise (R): the text without brackets, the marked passage,
// word marking (S) cell for cell with its verdicts, the tasks below the text and
// their numbers, the end of the block, and blocks outside the data model.
#include "exercises/reading_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exercises/exercises.h"
#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "platform/cp866.h"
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
using testing_support::RunUntilHaltF;
using testing_support::SoundEvent;
using testing_support::WaitShot;

namespace {

const std::string kMarkHint = " ~\x1B \x1A" + std::string("~ - Выбор слова"_866) +
                              std::string(6, ' ') +
                              std::string("~Пробел~ - отметка/отмена слова"_866) +
                              std::string(7, ' ') + std::string("~Enter~ - ввод ответа"_866) + " ";
const std::string kEnterHint =
    std::string(32, ' ') + std::string("Нажмите  ~Enter~"_866) + std::string(34, ' ');

// Two text lines: words "cat" (row 3, columns 31..33), "dog" (row 4, 29..31) and
// "cat" (row 4, 39..41); the passage "the mat" on row 3, columns 42..48.
const std::vector<std::string> kText = {"The [cat] sat on <the mat>.", "A [dog] and a [cat] ran.",
                                        "$"};
const std::vector<std::string> kCatTask = {"@S", "Mark the cats", "$", "cat", "#"};

std::vector<std::string> Block(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::string Keys(const std::vector<std::string>& bursts) {
  std::string s;
  for (const auto& b : bursts) s += b + "\n";
  return s;
}

void Start(Recording& rec, const std::string& keys, const std::vector<std::string>& script,
           int16_t task = 2) {
  FreshRecordingMachine(keys, rec);
  FillScreen();
  LoadScript(Lines(script));
  Score().taskNumber = task;
}

// The reading text as the block draws it on the background.
Expected TextScreen(const Cells& background) {
  Expected e(background);
  e.Box(24, 2, 52, 5);
  e.Text(3, 27, "The cat sat on the mat.", 0x20);
  e.Text(4, 27, "A dog and a cat ran.", 0x20);
  e.Attr(3, 42, 48, 0x23);
  return e;
}

}  // namespace

// An S task and a q task on one text: the screens cell for cell, the counters,
// the numbers, and the script left after the block's end line.
TEST(ReadingText, BlockWithMarkingAndChoiceCellForCell) {
  Recording rec;
  Start(
      rec, Keys({"Space", "Right", "Right", "Space", "Enter", "Enter", "Enter", "Enter"}),
      Block(
          {kText, kCatTask, {"@q", "Who sat?", "$", "+cat", "-dog", "#"}, {"text #R more", "@T"}}));
  const Cells background = exercise_screens::ScreenNow();
  ReadingText();
  ASSERT_EQ(rec.waits.size(), 8u);

  // S: task 3; top = 8; task width 16 -> X2 = 32; D = (17 - 8 - 1) div 2 = 4; the
  // width grows to 9 + 25 = 34; B = 12.
  Expected task = TextScreen(background);
  task.Hint(24, kMarkHint);
  task.Box(28, 12, 69, 14);
  task.Attr(13, 31, 66, 0x67);
  task.Char(13, 67, 220);
  task.Chars(14, 32, 67, 18);
  task.Text(13, 32, "3. Mark the cats", 0x67);
  Expected first = task;
  first.Attr(3, 31, 33, 0x43);
  EXPECT_SCREEN(first.cells(), rec.waits[0].text);
  Expected markedUnderCursor = task;
  markedUnderCursor.Attr(3, 31, 33, 0x4B);
  EXPECT_SCREEN(markedUnderCursor.cells(), rec.waits[1].text);
  Expected moved = task;
  moved.Attr(3, 31, 33, 0x2B);
  moved.Attr(4, 29, 31, 0x43);
  EXPECT_SCREEN(moved.cells(), rec.waits[2].text);

  Expected verdict = task;
  verdict.Attr(3, 31, 33, 0x23);
  verdict.Attr(4, 39, 41, 0x23);
  verdict.Hint(24, kEnterHint);
  verdict.Box(28, 14, 69, 17);
  verdict.Chars(14, 29, 68, 11);
  verdict.Chars(14, 32, 67, 17);
  verdict.Char(14, 28, 10);
  verdict.Char(14, 69, 12);
  verdict.Text(16, 32, std::string(" Молодец, Incognito! Так деpжать! "_866), 0x43);
  EXPECT_SCREEN(verdict.cells(), rec.waits[5].text);

  // q: task 4 below the text: T = 3, R = 2 + 2 + (20 - 2 - 3) div 2 = 11, C = 22,
  // on the plain text screen again.
  const WaitShot& q = rec.waits[6];
  EXPECT_EQ(q.Bytes(11, 22, 12), " 4. Who sat?");
  EXPECT_EQ(q.Char(10, 20), 1);
  EXPECT_EQ(q.Attr(3, 31), 0x20) << "the marking is gone";
  EXPECT_EQ(q.Attr(3, 42), 0x23) << "the passage stays";
  EXPECT_EQ(q.Attr(14, 22), 0x43) << "the bar on answer 1";

  EXPECT_EQ(Score().questionsGiven, 2);
  EXPECT_EQ(Score().questionsRight, 2);
  EXPECT_EQ(Score().taskNumber, 5) << "the end marker takes a number too";
  EXPECT_EQ(RestOfScript(), "@T");
  const Expected plain = TextScreen(background);
  EXPECT_SCREEN(plain.cells(), exercise_screens::ScreenNow());
}

// The verdict is right only for exactly the wanted set.
TEST(ReadingText, VerdictNeedsExactlyTheWantedWords) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // before Enter
    bool right;
    std::vector<int> wrongCols;  // starting columns of words coloured 25h
  } cases[] = {
      {"both cats", {"Space", "Right", "Right", "Space"}, true, {}},
      {"one cat too few", {"Space"}, false, {}},
      {"the dog too", {"Space", "Right", "Space", "Right", "Space"}, false, {29}},
      {"nothing", {}, false, {}},
      {"space twice unmarks", {"Space", "Space", "Right", "Right", "Space"}, false, {}},
      {"left wraps to the last word", {"Space", "Left", "Space"}, true, {}},
      {"right wraps to the first", {"Right", "Right", "Space", "Right", "Space"}, true, {}},
  };
  for (const Case& c : cases) {
    Recording rec;
    std::vector<std::string> keys = c.keys;
    keys.push_back("Enter");
    keys.push_back("Enter");
    Start(rec, Keys(keys), Block({kText, kCatTask, {"#R"}}));
    ReadingText();
    EXPECT_EQ(Score().questionsGiven, 1) << c.what;
    EXPECT_EQ(Score().questionsRight, c.right ? 1 : 0) << c.what;
    const WaitShot& end = rec.waits.back();
    for (int col : {29, 31, 39}) {
      const int row = col == 31 ? 3 : 4;
      const bool wrong =
          std::find(c.wrongCols.begin(), c.wrongCols.end(), col) != c.wrongCols.end();
      EXPECT_EQ(end.Attr(row, col) == 0x25, wrong) << c.what << " " << col;
    }
  }
}

// Brackets are not shown; words and the passage are found in the shown line.
TEST(ReadingText, WordsAndPassageInTheShownLine) {
  struct Case {
    const char* line;
    const char* shown;
    std::vector<std::pair<int, int>> words;
    int passageFirst, passageLast;
  } cases[] = {
      {"The [cat] sat on <the mat>.", "The cat sat on the mat.", {{5, 7}}, 16, 22},
      {"<a [b] c> [d]", "a b c d", {{3, 3}, {7, 7}}, 1, 5},
      {"[x] <y>", "x y", {{1, 1}}, 3, 3},
      {"no marks", "no marks", {}, 0, -1},
      {"[open to the end", "open to the end", {{1, 15}}, 0, -1},
      {"[a][b]", "ab", {{1, 1}, {2, 2}}, 0, -1},
  };
  for (const Case& c : cases) {
    Recording rec;
    Start(rec, "", {c.line, "$", "#R"});
    ReadingText();
    const ReadingTextState& rt = Reading();
    ASSERT_EQ(rt.lineCount, 1) << c.line;
    EXPECT_EQ(rt.lines[0], c.shown) << c.line;
    ASSERT_EQ(rt.wordCount, static_cast<int>(c.words.size())) << c.line;
    for (size_t i = 0; i < c.words.size(); ++i) {
      EXPECT_EQ(rt.words[i].first, c.words[i].first) << c.line << " word " << i;
      EXPECT_EQ(rt.words[i].last, c.words[i].second) << c.line << " word " << i;
    }
    EXPECT_EQ(rt.passageFirst, c.passageFirst) << c.line;
    EXPECT_EQ(rt.passageLast, c.passageLast) << c.line;
    // The shown line on screen, the passage in 23h.
    const int X = (80 - static_cast<int>(std::string(c.shown).size())) / 2 - 2;
    EXPECT_EQ(testing_support::RowBytes(3, X + 1, static_cast<int>(std::string(c.shown).size())),
              c.shown);
    EXPECT_EQ(platform::CellAttr(3, X + c.passageFirst) == 0x23, c.passageFirst > 0) << c.line;
  }
}

// Two words with the same text are both wanted; the last passage of the text wins.
TEST(ReadingText, SameTextBothWantedAndLastPassageWins) {
  Recording rec;
  Start(rec, Keys({"Enter", "Enter"}),
        {"<one> [w]", "<two> [w]", "$", "@S", "t", "$", "w", "#", "#R"});
  ReadingText();
  const ReadingTextState& rt = Reading();
  EXPECT_EQ(rt.passageLine, 2);
  EXPECT_EQ(rt.words[0].wanted, 1);
  EXPECT_EQ(rt.words[1].wanted, 1);
}

// Task numbers run through the block; other letters are passed over without a
// screen but take a number; I counts nothing.
TEST(ReadingText, TaskNumbersAndCounts) {
  const std::vector<std::string> q = {"@q", "Q?", "$", "+a", "-b", "#"};
  Recording rec;
  Start(rec, Keys({"Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Down", "Enter"}),
        Block({kText,
               q,
               {"@X", "ignored body"},
               q,
               kCatTask,
               {"@I", "Go?", "$", "+y", "-n", "#"},
               {"#R"}}),
        7);
  ReadingText();
  // Tasks 8 (q), 9 (X), 10 (q), 11 (S), 12 (I), end marker 13.
  ASSERT_EQ(rec.waits.size(), 8u);
  EXPECT_EQ(rec.waits[0].Bytes(11, 22, 6), " 8. Q?");
  EXPECT_EQ(rec.waits[2].Bytes(11, 22, 6), " 10. Q");
  EXPECT_EQ(rec.waits[4].Bytes(13, 31, 4), "11. ");
  EXPECT_EQ(rec.waits[6].Bytes(11, 22, 4), " Go?");
  EXPECT_EQ(Score().taskNumber, 13);
  EXPECT_EQ(Score().questionsGiven, 3);
  EXPECT_EQ(Score().questionsRight, 2);  // the S task got no marks: wrong
}

// A right I choice moves the script to its end, which ends the block.
TEST(ReadingText, RightBranchChoiceEndsTheBlock) {
  Recording rec;
  Start(rec, Keys({"Enter"}),
        Block({kText, {"@I", "Stop?", "$", "+y", "-n", "#"}, kCatTask, {"#R", "@T"}}));
  ReadingText();
  EXPECT_EQ(rec.waits.size(), 1u);
  EXPECT_TRUE(AtScriptEnd());
  EXPECT_EQ(Score().questionsGiven, 0);
  EXPECT_EQ(Score().taskNumber, 4);
}

// A give-up in a task ends the block at once. In a marking task the task is
// counted before the block winds down; in an answer choice it is not.
TEST(ReadingText, GiveUpEndsTheBlock) {
  struct Case {
    std::vector<std::string> task;
    int given;
  } cases[] = {{kCatTask, 1}, {{"@q", "Q?", "$", "+a", "#"}, 0}};
  for (const Case& c : cases) {
    Recording rec;
    Start(rec, Keys({"Esc", "Enter"}), Block({kText, c.task, kCatTask, {"#R", "@T"}}));
    const Cells background = exercise_screens::ScreenNow();
    ReadingText();
    EXPECT_TRUE(Session().abortFlag);
    EXPECT_EQ(Score().questionsGiven, c.given);
    EXPECT_EQ(Score().questionsRight, 0);
    EXPECT_EQ(rec.waits.size(), 2u) << "no end box";
    EXPECT_EQ(Score().taskNumber, 3);
    const Expected plain = TextScreen(background);
    EXPECT_SCREEN(plain.cells(), exercise_screens::ScreenNow());
  }
}

TEST(ReadingText, NextSubDirective) {
  struct Case {
    const char* what;
    std::vector<std::string> script;
    char letter;
    std::string rest;
  } cases[] = {
      {"letter after lines", {"x", "y", "@S", "z"}, 'S', "z"},
      {"#R anywhere in a line", {"x", "end #R here", "@S", "z"}, '#', "@S\r\nz"},
      {"#R on a directive line", {"@Q #R", "z"}, '#', "z"},
      {"end of the script", {"x", "y"}, '#', ""},
      {"directive as the last line", {"x", "@Q"}, '#', ""},
      {"empty script", {}, '#', ""},
  };
  for (const Case& c : cases) {
    testing_support::FreshMachine();
    LoadScript(Lines(c.script));
    EXPECT_EQ(NextSubDirective(), c.letter) << c.what;
    EXPECT_EQ(RestOfScript(), c.rest) << c.what;
  }
}

TEST(ReadingText, LoneAtSignIsBadData) {
  Recording rec;
  Start(rec, "", Block({kText, {"@", "x", "#R"}}));
  const int code = RunUntilHaltF([] { ReadingText(); });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(CountKind(rec.sounds, SoundEvent::Bell), 1);
  const std::string screen = testing_support::ScreenText();
  EXPECT_NE(screen.find("Bad data (@-error)"), std::string::npos);
  EXPECT_NE(testing_support::LastHaltText().find("tutor: bad data in "), std::string::npos)
      << testing_support::LastHaltText();
}

// Blocks outside the data model.
TEST(ReadingText, BlocksOutsideTheDataModel) {
  {
    // More than 21 lines: the first 21 are kept, with their words only.
    std::vector<std::string> text;
    for (int i = 0; i < 30; ++i) text.push_back("[w" + std::to_string(i) + "]");
    text.push_back("$");
    text.push_back("#R");
    Recording rec;
    Start(rec, "", text);
    ReadingText();
    EXPECT_EQ(Reading().lineCount, 21);
    EXPECT_EQ(Reading().wordCount, 21);
    EXPECT_EQ(platform::CellChar(24, 34), 3) << "the box ends on row 24";
  }
  {
    // More than 1000 words: the first 1000 can be marked.
    std::vector<std::string> text;
    for (int i = 0; i < 20; ++i) {
      std::string l;
      for (int k = 0; k < 60; ++k) l += "[a]";
      text.push_back(l);
    }
    text.push_back("$");
    text.push_back("#R");
    Recording rec;
    Start(rec, "", text);
    ReadingText();
    EXPECT_EQ(Reading().wordCount, 1000);
    EXPECT_EQ(Reading().words[999].line, 17);
    EXPECT_EQ(Reading().words[999].first, 40);
  }
  {
    // A line wider than 72 is cut; its words past the cut cannot be marked.
    Recording rec;
    Start(rec, "", {std::string(70, 'x') + " [yy] [zz]", "$", "#R"});
    ReadingText();
    EXPECT_EQ(Reading().width, 72);
    ASSERT_EQ(Reading().wordCount, 1);
    EXPECT_EQ(Reading().words[0].last, 72);
    EXPECT_EQ(platform::CellChar(2, 0), 1);
    EXPECT_EQ(platform::CellChar(2, 77), 2);
  }
  {
    // A sub-task outside the data model is refused: the notice stands over the
    // text until Enter, nothing is counted, and the block goes on with the next
    // sub-task, which is shown with the next number.
    const std::vector<std::string> next = {"@q", "Next", "$", "+a", "#"};
    struct Refused {
      const char* what;
      std::vector<std::string> block;
      refusal_notice::Kind kind = refusal_notice::Kind::DoesNotFit;
    } refused[] = {
        {"S on a text without words",
         {"plain", "$", "@S", "t", "$", "x", "#"},
         refusal_notice::Kind::Empty},
        {"S taller than the screen",
         Block({{"[a]", "$", "@S"}, std::vector<std::string>(20, "line"), {"$", "#"}})},
        {"Q taller than the space below the text",
         Block({kText, {"@q"}, std::vector<std::string>(15, "line"), {"$", "+a", "#"}})},
    };
    for (const Refused& r : refused) {
      Recording rec;
      Start(rec, refusal_notice::kKeys + Keys({"Enter", "Enter"}), Block({r.block, next, {"#R"}}));
      ReadingText();
      ASSERT_EQ(static_cast<int>(rec.waits.size()), refusal_notice::kWaits + 2) << r.what;
      for (int i = 0; i < refusal_notice::kWaits; ++i)
        EXPECT_TRUE(refusal_notice::ShowsNotice(rec.waits[i].text, r.kind)) << r.what;
      const WaitShot& shown = rec.waits[refusal_notice::kWaits];
      EXPECT_FALSE(refusal_notice::ShowsNotice(shown.text)) << r.what;
      bool numbered = false;
      for (int row = 0; row < 25; ++row)
        numbered = numbered || shown.Bytes(row, 0, 80).find(" 4. Next") != std::string::npos;
      EXPECT_TRUE(numbered) << r.what << ": the next sub-task is task 4";
      EXPECT_EQ(CountKind(rec.sounds, SoundEvent::Bell), 0) << r.what;
      EXPECT_EQ(Score().questionsGiven, 1) << r.what << ": only the next sub-task";
      EXPECT_EQ(Score().questionsRight, 1) << r.what;
      EXPECT_EQ(Score().taskNumber, 5) << r.what;
      EXPECT_FALSE(Session().abortFlag) << r.what;
      EXPECT_TRUE(AtScriptEnd()) << r.what;
    }
  }
  {
    // A text the script ends in: shown, and the block is over.
    Recording rec;
    Start(rec, "", {"[only] text"});
    ReadingText();
    EXPECT_EQ(Reading().lineCount, 1);
    EXPECT_EQ(Score().taskNumber, 3);
  }
}

// A long pupil name widens the marking box to the right; it moves left to stay
// on the screen.
TEST(ReadingText, LongNameKeepsTheMarkingBoxOnTheScreen) {
  Recording rec;
  Start(rec, Keys({"Enter", "Enter"}), Block({kText, {"@S", "t", "$", "cat", "#"}, {"#R"}}));
  Session().pupilName = "Abcdefghijklmnopqrs";
  ReadingText();
  // Task "3. t" (4): X2 = 38, width 44: 38 + 44 + 3 = 85 > 79, so X2 = 76 - 44 = 32.
  const WaitShot& w = rec.waits[0];
  EXPECT_EQ(w.Char(12, 28), 1);
  EXPECT_EQ(w.Bytes(13, 32, 4), "3. t");
  EXPECT_EQ(w.Char(12, 79), 2);
}
