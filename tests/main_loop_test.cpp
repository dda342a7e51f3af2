// The directive loop of one lesson: numbering, the last graded kind, the title
// directive, letters without an action, and the end after giving up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "platform/textmode.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "shell/lesson_state.h"
#include "shell/results_rows.h"
#include "tests/support/test_support.h"

using testing_support::FreshMachine;
using testing_support::RowBytes;
using testing_support::RunUntilHaltF;

namespace {

void LoadScript(const std::string& text) {
  ScriptState& s = Script();
  s.buffer = static_cast<uint8_t*>(AllocOrDie(static_cast<uint32_t>(text.size())));
  std::memcpy(s.buffer, text.data(), text.size());
  s.length = static_cast<int32_t>(text.size());
  s.cursor = 1;
}

}  // namespace

TEST(NoteDirective, NumberingAndLastTaskKind) {
  struct Step {
    char letter;
    char kind;       // lastTaskKind after the letter
    int16_t number;  // taskNumber after it
  } steps[] = {
      {'d', ' ', 1}, {'T', ' ', 2}, {'I', ' ', 2}, {'H', ' ', 2}, {'x', ' ', 2},
      {'R', 'R', 2}, {'q', 'Q', 3}, {'O', 'O', 4}, {'W', 'W', 5}, {'Q', 'Q', 6},
      {'D', 'D', 7}, {'@', 'D', 7}, {'#', 'D', 7}, {'d', 'D', 8},
  };
  FreshMachine();
  Score().lastTaskKind = ' ';
  for (const Step& s : steps) {
    NoteDirective(s.letter);
    EXPECT_EQ(Score().lastTaskKind, s.kind) << s.letter;
    EXPECT_EQ(Score().taskNumber, s.number) << s.letter;
  }
  EXPECT_EQ(Session().taskPrefix, "8. ");
  EXPECT_EQ(Session().taskIndent, "   ");
  Score().taskNumber = 9;
  NoteDirective('T');
  EXPECT_EQ(Session().taskPrefix, "10. ");
  EXPECT_EQ(Session().taskIndent, "    ");
}

TEST(RunDirectiveLoop, TitleOnRowZeroAndLettersWithoutAction) {
  FreshMachine();
  FillScreen();
  Lesson().classNumber = 6;
  Score().taskNumber = 5;
  LoadScript("comment\r\n@H\r\nSpelling of roots\r\n@X first\r\nbody\r\n@Z\r\nbody\r\n");
  EXPECT_EQ(RunUntilHaltF([] { RunDirectiveLoop(); }), -1);
  EXPECT_EQ(Lesson().currentDirective, '#');
  EXPECT_EQ(Screen().depth, 0);
  EXPECT_EQ(Score().taskNumber, 0) << "H restarts the numbering; X and Z are not numbered";
  EXPECT_EQ(Results().lessonTitle, "Spelling of roots");
  EXPECT_EQ(Results().resultRow.substr(0, 19), "6\xB3Spelling of roots");
  // The title stays on screen: H saves and restores nothing.
  EXPECT_EQ(RowBytes(0, 79 - 17, 17), "Spelling of roots");
  EXPECT_EQ(platform::CellChar(0, 1), 182);
  EXPECT_EQ(platform::CellAttr(0, 40), 0x20);
}

TEST(RunDirectiveLoop, GivingUpEndsTheLessonAfterTheCurrentDirective) {
  FreshMachine();
  LoadScript("@X\r\n@H\r\nNever read\r\n@Y\r\n");
  Session().abortFlag = true;  // as if the pupil had just confirmed the give-up dialog
  EXPECT_EQ(RunUntilHaltF([] { RunDirectiveLoop(); }), -1);
  EXPECT_EQ(Lesson().currentDirective, '#');
  EXPECT_EQ(Results().lessonTitle, "");
  EXPECT_EQ(Screen().depth, 0);
}

TEST(RunDirectiveLoop, EmptyScriptEndsAtOnce) {
  FreshMachine();
  ScriptState& s = Script();
  s.buffer = nullptr;
  s.length = 0;
  s.cursor = 1;
  EXPECT_EQ(RunUntilHaltF([] { RunDirectiveLoop(); }), -1);
  EXPECT_EQ(Lesson().currentDirective, '#');
  EXPECT_EQ(Screen().depth, 0);
}
