// Lessons of typing tasks run through the directive loop: the counters of W, d
// and D as the results row logs them, the grading screen after them, and a
// give-up in the middle of a letter-entry task.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/key_reader.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "shell/lesson_state.h"
#include "shell/results_rows.h"
#include "tests/support/exercise_fixture.h"

using namespace exercise_fixture;
using testing_support::RunUntilHaltF;

namespace {

int RunLesson() {
  return RunUntilHaltF([] {
    StartLesson();
    RunDirectiveLoop();
    AddResultsRow();
  });
}

bool Shows(const Cells& s, const std::string& text) {
  const std::string chars = Chars(s, 0, 0, 80 * 25 - 1);
  return chars.find(text) != std::string::npos;
}

const std::vector<std::string> kLesson = {
    "@H", "Урок",
    "@W", "Вставьте букву.",
    "$",  "с<А>д",
    "#",  // task 1
    "@d", "Расставьте знаки.",
    "$",  "*Раз<,>два",
    "#",  // task 2, repeated once
    "@D", "Расставьте знаки.",
    "$",  "*a<о>b<|>c",
    "#",  // task 3
};

TEST(TypingLesson, CountersReachTheResultsRowAndTheGradingScreen) {
  RecordingFrontEnd& fe = Start(kLesson,
                                "\"А\" Enter\nEnter\n"         // W: right, end box
                                "\".\"\nEnter\n"               // d: wrong, so once more
                                "\",\"\nEnter\n"               // d: right
                                "\"о\" Enter\nSpace\nEnter\n"  // D: letter and join right
                                "Enter\n",                     // the grading screen
                                0);
  Lesson().classNumber = 7;
  ASSERT_EQ(RunLesson(), -1);
  EXPECT_EQ(fe.burstsLeft(), 0u);
  ASSERT_EQ(Results().rows.size(), 1u);
  // The repeat of d cleared the letters of W: letters 1/1 are D's.
  EXPECT_EQ(Results().rows[0].substr(45),
            "\xB3  0/0  \xB3  1/1  \xB3  1/1  \xB3  1/1  \xB3"
            "5");
  EXPECT_EQ(Score().taskNumber, 3);
  EXPECT_EQ(Score().lastTaskKind, 'D');
  EXPECT_TRUE(Shows(fe.screens.back(), Cp("Я ставлю Вам оценку")));
  EXPECT_EQ(Screen().depth, 0);
}

TEST(TypingLesson, ErrorsOfTheLetterTaskAreGraded) {
  RecordingFrontEnd& fe = Start({"@H", "Урок", "@W", "Вставьте буквы.", "$", "с<А>д м<О>р", "#",
                                 "@D", "Задание.", "$", "*a<,>b", "#"},
                                "\"О\" Enter\n\"О\" Enter\nEnter\n\",\"\nEnter\nEnter\n", 0);
  Lesson().classNumber = 7;
  ASSERT_EQ(RunLesson(), -1);
  EXPECT_EQ(fe.burstsLeft(), 0u);
  ASSERT_EQ(Results().rows.size(), 1u);
  EXPECT_EQ(Results().rows[0].substr(45, 32), "\xB3  0/0  \xB3  1/2  \xB3  1/1  \xB3  0/0  ");
}

TEST(TypingLesson, GiveUpInLetterEntryEndsTheLesson) {
  RecordingFrontEnd& fe = Start({"@H", "Урок", "@W", "Вставьте буквы.", "$", "с<А>д м<О>р", "#",
                                 "@D", "Задание.", "$", "*a<,>b", "#"},
                                "\"А\" Enter\nEsc Enter\n", 0);
  Lesson().classNumber = 7;
  ASSERT_EQ(RunLesson(), -1);
  EXPECT_EQ(fe.burstsLeft(), 0u);
  EXPECT_TRUE(Session().abortFlag);
  ASSERT_EQ(Results().rows.size(), 1u);
  EXPECT_EQ(Results().rows[0].substr(45), "\xB3" + Cp(" Отказ ") + "\xB3" + Cp(" Отказ ") + "\xB3" +
                                              Cp(" Отказ ") + "\xB3" + Cp(" Отказ ") + "\xB3 ");
  EXPECT_EQ(Score().taskNumber, 1);
}

}  // namespace
