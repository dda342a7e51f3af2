// Whole lessons made of the choosing tasks, run through the directive loop from a
// lesson file: the counters as the results log shows them, the branch question,
// the reading block with its numbers, and a give-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "lessondata/section_loader.h"
#include "platform/cp866.h"
#include "platform/dosfile.h"
#include "platform/random.h"
#include "platform/textmode.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "shell/lesson_state.h"
#include "shell/results_rows.h"
#include "tests/support/exercise_screens.h"
#include "tests/support/sound_recorder.h"
#include "tests/support/test_support.h"
#include "tools/sections.h"

using namespace platform::literals;
using exercise_screens::Lines;
using testing_support::FreshRecordingMachine;
using testing_support::Recording;
using testing_support::RunUntilHaltF;

namespace {

std::string Keys(const std::vector<std::string>& bursts) {
  std::string s;
  for (const auto& b : bursts) s += b + "\n";
  return s;
}

// The counter cells and the mark of a results row, as the log shows them.
std::string Cells(const std::string& questions, const std::string& mark) {
  return "\xB3" + questions + "\xB3  0/0  \xB3  0/0  \xB3  0/0  \xB3" + mark;
}

class ChoosingLesson : public ::testing::Test {
 protected:
  // Writes the lesson as the only section of class 7's lesson file and runs it
  // as the menu loop does: load, start, directives, release, results row.
  int Run(const std::string& keys, const std::string& lesson) {
    FreshRecordingMachine(keys, rec_);
    dir_ = std::string(TUTOR_TEST_BUILD_DIR) + "/choosing-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const std::vector<uint8_t> section = lessonc::MakeSection(lesson);
    std::ofstream(dir_ + "700.cod", std::ios::binary)
        .write(reinterpret_cast<const char*>(section.data()),
               static_cast<std::streamsize>(section.size()));
    platform::SetProgramPath(dir_ + "tutor");
    LessonState& ls = Lesson();
    ls.classNumber = 7;
    ls.lessonFileName = "700.cod";
    ls.lessonOffset = 0;
    FillScreen();
    return RunUntilHaltF([] { RunLesson(); });
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  Recording rec_;
  std::string dir_;
};

const std::string kBranchLesson = Lines({
    "@H",      std::string("Урок"_866),
    "@q",      "First?",
    "$",       "-a",
    "+b",      "#",
    "@T",      "A page of text",
    "#",       "@Q",
    "Second?", "$",
    "+only",   "#",
    "@I",      "Go on?",
    "$",       "+stop",
    "-more",   "#",
    "@q",      "Third?",
    "$",       "+x",
    "-y",      "#",
});

}  // namespace

// q, T and Q, then I: the part so far is graded and logged; a right choice at
// the branch ends the lesson, a wrong one goes on without a further row.
TEST_F(ChoosingLesson, BranchQuestionClosesThePartSoFar) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    int16_t given, right;  // the counters when the lesson is over
  } cases[] = {
      {"right branch choice ends the lesson",
       {"Down", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter"},
       2,
       2},
      {"wrong branch choice goes on",
       {"Down", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Down", "Enter", "Enter",
        "Enter"},
       3,
       3},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run(Keys(c.keys), kBranchLesson), -1) << c.what;
    ASSERT_EQ(Results().rows.size(), 1u) << c.what;
    const std::string& row = Results().rows[0];
    EXPECT_EQ(row.substr(0, 6), "7\xB3" + std::string("Урок"_866)) << c.what;
    EXPECT_EQ(row.substr(45), Cells("  2/2  ", "5")) << c.what;
    EXPECT_EQ(Score().questionsGiven, c.given) << c.what;
    EXPECT_EQ(Score().questionsRight, c.right) << c.what;
    EXPECT_EQ(static_cast<int>(rec_.waits.size()), static_cast<int>(c.keys.size())) << c.what;
    EXPECT_EQ(Screen().depth, 0) << c.what;
  }
}

// A task before an R block, the block's tasks and an O after it: R clears the
// counters before it, numbers run on through the block, O grades the lesson.
TEST_F(ChoosingLesson, ReadingBlockThenSyllables) {
  const std::string lesson = Lines({
      "@H",
      "Reading",
      "@Q",
      "Before?",
      "$",
      "-a",
      "+b",
      "#",
      "@R",
      "The [cat] sat on <the mat>.",
      "$",
      "@S",
      "Mark the cat",
      "$",
      "cat",
      "#",
      "@q",
      "Who sat?",
      "$",
      "+cat",
      "-dog",
      "#",
      "#R",
      "@O",
      "Pick",
      "$",
      "1 [a][b]",
      "2 [a][b]",
      "#",
  });
  const std::vector<std::string> keys = {
      "Enter", "Enter",           // Q: wrong
      "Space", "Enter", "Enter",  // S: right
      "Enter", "Enter",           // q: right
      "Enter", "Enter", "Enter",  // O: choice 1 on both lines, one of them right
      "Enter",                    // the grading screen
  };
  ASSERT_EQ(Run(Keys(keys), lesson), -1);
  ASSERT_EQ(static_cast<int>(rec_.waits.size()), static_cast<int>(keys.size()));
  // S is task 2 of the block, q task 3, the end marker 4; O is task 5.
  EXPECT_NE(rec_.waits[2].Bytes(12, 0, 80).find("2. Mark the cat"), std::string::npos);
  EXPECT_NE(rec_.waits[5].Bytes(11, 0, 80).find(" 3. Who sat?"), std::string::npos);
  EXPECT_NE(rec_.waits[7].Bytes(9, 0, 80).find(" 5. Pick"), std::string::npos);
  // The O rule: q = 4, E = 1 <= 4 div 4 gives mark 4.
  ASSERT_EQ(Results().rows.size(), 1u);
  EXPECT_EQ(Results().rows[0].substr(45), Cells("  3/4  ", "4"));
}

// A give-up inside a syllable line: the row shows the give-up cells, no grading.
TEST_F(ChoosingLesson, GiveUpInsideSyllableChoice) {
  const std::string lesson =
      Lines({"@H", "Give up", "@O", "Pick", "$", "1 [a][b]", "1 [c][d]", "#", "@T", "x", "#"});
  ASSERT_EQ(Run(Keys({"Enter", "Esc", "Enter"}), lesson), -1);
  EXPECT_EQ(rec_.waits.size(), 3u) << "no grading screen and no text page";
  ASSERT_EQ(Results().rows.size(), 1u);
  const std::string refused = "\xB3" + std::string(" Отказ "_866);
  EXPECT_EQ(Results().rows[0].substr(45), refused + refused + refused + refused + "\xB3 ");
}
