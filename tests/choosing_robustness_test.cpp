// Bodies put together from random pieces of the choosing exercises' syntax (and
// broken versions of it), with random keys: every exercise returns, or stops only
// where it must, keeps its screen saves balanced and leaves the reader inside the
// script. Run under the sanitizers this also guards every cell and byte access.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "exercises/exercises.h"
#include "exercises/reading_text.h"
#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "shell/lesson_state.h"
#include "tests/support/exercise_screens.h"
#include "tests/support/test_support.h"

using exercise_screens::Lines;
using exercise_screens::LoadScript;
using testing_support::FreshMachine;
using testing_support::RunUntilHaltF;

namespace {

const char* const kPieces[] = {
    "$",  "#",      "#R",        "@Q",       "@q",   "@I",  "@S",  "@T", "@O",
    "@Z", "+right", "-wrong",    " more",    "",     "[w]", "[",   "]",  "<",
    ">",  "<p>",    "[a][b][c]", "2 [x][y]", "0 []", "x [", "] [", "@@", "@",
};

std::string RandomLine(std::mt19937& rng) {
  std::string line;
  const int parts = static_cast<int>(rng() % 4);
  for (int i = 0; i <= parts; ++i) {
    const int pick = static_cast<int>(rng() % (std::size(kPieces) + 2));
    if (pick == static_cast<int>(std::size(kPieces))) {
      line += std::string(rng() % 120, 'w');
    } else if (pick == static_cast<int>(std::size(kPieces)) + 1) {
      for (int k = 0; k < 50; ++k) line += "[z]";
    } else {
      line += kPieces[pick];
    }
  }
  return line.substr(0, 255);
}

std::string RandomKeys(std::mt19937& rng) {
  static const char* const keys[] = {"Up",    "Down",  "Left",  "Right", "Space",
                                     "Enter", "Enter", "\"a\"", "F10"};
  std::string s;
  for (int i = 0; i < 60; ++i) s += std::string(keys[rng() % std::size(keys)]) + "\n";
  return s;
}

using Exercise = void (*)();
const Exercise kExercises[] = {
    [] { AnswerChoice(0, ChoiceMode::Shuffled); },
    [] { AnswerChoice(0, ChoiceMode::InOrder); },
    [] { AnswerChoice(0, ChoiceMode::Branch); },
    [] { AnswerChoice(9, ChoiceMode::InOrder); },
    [] { SyllableChoice(); },
    [] { ReadingText(); },
    [] { ShowTextPage(); },
};

}  // namespace

TEST(ChoosingRobustness, RandomBodiesNeverCrash) {
  std::mt19937 rng(20240607);
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> lines;
    const int count = static_cast<int>(rng() % 40);
    bool loneAt = false;
    for (int i = 0; i < count; ++i) {
      lines.push_back(RandomLine(rng));
      loneAt = loneAt || lines.back() == "@";
    }
    const std::string script = Lines(lines);
    const size_t which = round % std::size(kExercises);
    FreshMachine(RandomKeys(rng));
    FillScreen();
    LoadScript(script);
    Score().taskNumber = static_cast<int16_t>(rng() % 12);
    Session().taskPrefix = std::to_string(Score().taskNumber) + ". ";
    Session().taskIndent.assign(Session().taskPrefix.size(), ' ');
    if (rng() % 3 == 0) Session().pupilName = std::string(19, 'N');
    const int code = RunUntilHaltF(kExercises[which]);
    // -1: returned; 3: the keys ran out while it waited; 1 only for a lone "@".
    EXPECT_TRUE(code == -1 || code == 3 || (code == 1 && loneAt))
        << "round " << round << " code " << code;
    if (code == -1) {
      EXPECT_EQ(Screen().depth, 0) << "round " << round;
      EXPECT_FALSE(Session().giveUpLock) << "round " << round;
    }
    EXPECT_LE(Script().cursor, Script().length + 3) << "round " << round;
  }
}
