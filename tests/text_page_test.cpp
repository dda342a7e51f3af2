// The text page (T): the page cell for cell, the prompt's place, Esc, and pages
// outside the data model.
#include <gtest/gtest.h>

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
using testing_support::SoundEvent;

namespace {
const std::string kPrompt(" Нажмите <Enter> "_866);

void Start(Recording& rec, const std::string& keys, const std::vector<std::string>& script) {
  FreshRecordingMachine(keys, rec);
  FillScreen();
  LoadScript(Lines(script));
}
}  // namespace

TEST(ShowTextPage, PageCellForCell) {
  Recording rec;
  const std::string a(10, 'a'), b(30, 'b'), c(20, 'c');
  Start(rec, "Enter\n", {a, b, c, "# rest ignored", "@Q"});
  const Cells background = exercise_screens::ScreenNow();
  ShowTextPage();
  ASSERT_EQ(rec.waits.size(), 1u);
  // w = 30, n = 3: C = 24, R = 9.
  Expected page(background);
  page.Box(21, 8, 56, 15);
  page.Chars(12, 22, 55, 11);
  page.Char(12, 21, 10);
  page.Char(12, 56, 12);
  page.Text(9, 24, a, 0x20);
  page.Text(10, 24, b, 0x20);
  page.Text(11, 24, c, 0x20);
  for (int r = 9; r <= 11; ++r) page.Attr(r, 23, 54, 0x67);
  page.Chars(12, 24, 55, 17);
  page.Char(9, 55, 220);
  page.Char(10, 55, 219);
  page.Char(11, 55, 219);
  page.Text(14, 24, std::string(6, ' '), 0x20);  // (30 - 17) div 2 blanks
  page.Text(14, 30, kPrompt, 0x43);
  EXPECT_SCREEN(page.cells(), rec.waits[0].text);
  EXPECT_EQ(RestOfScript(), "@Q");
  EXPECT_EQ(Score().questionsGiven, 0);
}

// Where the prompt starts, by the width of the widest line.
TEST(ShowTextPage, PromptPlace) {
  struct Case {
    int width;
    int promptCol;
  } cases[] = {
      {17, (80 - 17) / 2 - 1},  // no blanks before it
      {18, (80 - 18) / 2 - 1},
      {19, (80 - 19) / 2 - 1 + 1},  // one blank
      {30, (80 - 30) / 2 - 1 + 6},
      {5, (80 - 17) / 2 - 1},  // a narrow page is laid out as wide as the prompt
  };
  for (const Case& c : cases) {
    Recording rec;
    Start(rec, "Enter\n", {std::string(static_cast<size_t>(c.width), 'x'), "#"});
    ShowTextPage();
    ASSERT_EQ(rec.waits.size(), 1u) << c.width;
    // n = 1: R = 10, the prompt on row 13.
    EXPECT_EQ(rec.waits[0].Bytes(13, c.promptCol, 17), kPrompt) << c.width;
    EXPECT_EQ(rec.waits[0].Attr(13, c.promptCol), 0x43) << c.width;
    EXPECT_EQ(rec.waits[0].Attr(13, c.promptCol - 1), 0x20) << c.width;
  }
}

// Only Enter closes the page; Esc with a confirmed give-up closes it at once and
// leaves the abort flag set, a declined one keeps the page.
TEST(ShowTextPage, KeysThatCloseThePage) {
  struct Case {
    const char* keys;
    int waits;
    bool abort;
  } cases[] = {
      {"Enter\n", 1, false},
      {"\"x\"\nDown\nEnter\n", 3, false},
      {"Esc\nEnter\n", 2, true},               // the dialog's own key read is a wait too
      {"Esc\nDown Enter\nEnter\n", 3, false},  // declined: the page waits again
  };
  for (const Case& c : cases) {
    Recording rec;
    Start(rec, c.keys, {"some text", "#"});
    Session().abortFlag = true;  // cleared by the page before it waits
    ShowTextPage();
    EXPECT_EQ(static_cast<int>(rec.waits.size()), c.waits) << c.keys;
    EXPECT_EQ(Session().abortFlag, c.abort) << c.keys;
  }
}

TEST(ShowTextPage, PagesOutsideTheDataModel) {
  std::vector<std::string> tall;
  for (int i = 0; i < 26; ++i) tall.push_back("line " + std::to_string(i));
  tall.push_back("#");
  tall.push_back("@Q");
  {
    Recording rec;
    Start(rec, "Enter\n", tall);
    ShowTextPage();
    // Twenty lines are kept, laid out as wide as the prompt: C = 30, R = 1, the
    // box from row 0 to row 24.
    const auto& w = rec.waits.at(0);
    EXPECT_EQ(w.Bytes(1, 30, 6), "line 0");
    EXPECT_EQ(w.Bytes(20, 30, 7), "line 19");
    EXPECT_EQ(w.Char(0, 27), 1);
    EXPECT_EQ(w.Char(24, 27), 3);
    EXPECT_EQ(RestOfScript(), "@Q");
  }
  {
    Recording rec;
    Start(rec, "Enter\n", {std::string(100, 'w'), "#"});
    ShowTextPage();
    // Cut to 72: C = 3, the frame from column 0 to column 77.
    const auto& w = rec.waits.at(0);
    EXPECT_EQ(w.Char(9, 0), 1);
    EXPECT_EQ(w.Char(9, 77), 2);
    EXPECT_EQ(w.Char(10, 74), 'w');
    EXPECT_EQ(w.Char(10, 75), ' ');
    EXPECT_EQ(w.Char(10, 76), 220);
  }
  struct Empty {
    const char* what;
    std::vector<std::string> script;
    std::string rest;
  } empties[] = {
      {"# at once", {"#", "@Q"}, "@Q"},
      {"script at its end", {}, ""},
  };
  for (const Empty& e : empties) {
    // An empty page is refused: the notice until Enter, then the screen as it was.
    Recording rec;
    Start(rec, refusal_notice::kKeys, e.script);
    const Cells before = exercise_screens::ScreenNow();
    ShowTextPage();
    ASSERT_EQ(static_cast<int>(rec.waits.size()), refusal_notice::kWaits) << e.what;
    for (const auto& w : rec.waits)
      EXPECT_TRUE(refusal_notice::ShowsNotice(w.text, refusal_notice::Kind::Empty)) << e.what;
    EXPECT_EQ(CountKind(rec.sounds, SoundEvent::Bell), 0) << e.what;
    EXPECT_EQ(Score().questionsGiven, 0) << e.what;
    EXPECT_FALSE(Session().abortFlag) << e.what;
    EXPECT_FALSE(Session().giveUpLock) << e.what;
    EXPECT_EQ(RestOfScript(), e.rest) << e.what;
    EXPECT_SCREEN(before, exercise_screens::ScreenNow());
  }
  {
    // A page the script ends without `#` shows what it has.
    Recording rec;
    Start(rec, "Enter\n", {"last words"});
    ShowTextPage();
    EXPECT_EQ(rec.waits.size(), 1u);
    EXPECT_TRUE(AtScriptEnd());
  }
}
