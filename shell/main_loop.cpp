// The spine of `tutor`: start-up, then the class loop, the menu loop and the
// directive loop of one lesson. The program leaves them only through the
// leave-program dialog or a fatal stop inside one of the parts it calls.
#include <cstring>
#include <string_view>
#include <utility>

#include "exercises/exercises.h"
#include "keyboard/key_reader.h"
#include "keyboard/name_entry.h"
#include "lessondata/script_reader.h"
#include "lessondata/section_loader.h"
#include "platform/clock.h"
#include "platform/crt.h"
#include "platform/dosmem.h"
#include "platform/places.h"
#include "platform/program.h"
#include "platform/random.h"
#include "platform/textmode.h"
#include "scoring/score.h"
#include "screen/title_fonts.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "shell/class_choice.h"
#include "shell/lesson_outcome.h"
#include "shell/lesson_state.h"
#include "shell/menu_tree.h"
#include "shell/results_rows.h"

namespace {

constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;

bool IsOneOf(char c, std::string_view set) {
  return set.find(c) != std::string_view::npos;
}

// A lesson file that cannot be opened is an I/O error like any other on it,
// with the DOS code of the open: 2 when it is missing, 5 when access is denied.
void LoadLessonOrDie() {
  const LessonState& ls = Lesson();
  if (LoadSection(ls.lessonFileName, ls.lessonOffset)) return;
  const int code = SectionOpenError();
  if (code == kDosFileNotFound || code == kDosPathNotFound || code == 0)
    platform::RunTimeError(kDosFileNotFound,
                           "no lesson file " + ls.lessonFileName + ": looked for " +
                               platform::DataFilePlaces(ls.lessonFileName) +
                               "; name the course folder with --data DIR or TUTOR_DATA");
  platform::RunTimeError(code, "cannot read " + SectionPath() + " (DOS error " +
                                   std::to_string(code) +
                                   "); make it a plain file the pupils' accounts may read");
}

// An exercise's heap blocks live for the one call; the loop frees them.
template <typename F>
void InHeapScope(F&& exercise) {
  platform::HeapScope scope;
  exercise();
}

void Dispatch(char letter) {
  switch (letter) {
    case 'H': {
      Score().taskNumber = 0;
      ReadScriptLine(Results().lessonTitle);
      BuildTitleRows();
      DrawTopRow();
      break;
    }
    case 'T':
      InHeapScope([] { ShowTextPage(); });
      break;
    case 'Q':
      InHeapScope([] { AnswerChoice(0, ChoiceMode::Shuffled); });
      break;
    case 'q':
      InHeapScope([] { AnswerChoice(0, ChoiceMode::InOrder); });
      break;
    case 'I': {
      // Log the part so far, then read the lesson again from the disk and go on
      // where the script left off.
      const int16_t pos = GetScriptPos();
      ReleaseSection();
      AddResultsRow();
      LoadLessonOrDie();
      SetScriptPos(pos);
      InHeapScope([] { AnswerChoice(0, ChoiceMode::Branch); });
      break;
    }
    case 'W':
      InHeapScope([] { LetterEntry(Score().joinsGiven); });
      break;
    case 'D':
      InHeapScope([] { Punctuation(PunctuationMode::Once); });
      break;
    case 'd':
      InHeapScope([] { Punctuation(PunctuationMode::UntilRight); });
      break;
    case 'R':
      ClearCounters();
      InHeapScope([] { ReadingText(); });
      break;
    case 'O':
      InHeapScope([] { SyllableChoice(); });
      break;
    default:
      break;  // '#' and letters without an action
  }
}

void MenuLoop() {
  LessonState& ls = Lesson();
  while (true) {
    SaveScreen();
    Session().giveUpLock = true;
    platform::Window(1, 1, 80, 25);
    platform::HeapScope menuTexts = LoadMenuTree();
    FlushKeyboard();
    if (ls.menuReopen)
      for (int i = 0; i < 3; ++i) StuffKey(0, 0x4D);
    std::memcpy(platform::TextMemory(), ls.classRow, sizeof ls.classRow);
    ls.lessonOffset = WalkMenuTree();
    ls.menuReopen = true;
    FreeMenuTexts(std::move(menuTexts));
    RestoreScreen();
    if (ls.lessonOffset == kBackValue) return;

    RunLesson();
  }
}

}  // namespace

void StartLesson() {
  Session().giveUpLock = false;
  Session().abortFlag = false;
  ScoreState& s = Score();
  ClearCounters();
  s.taskNumber = 0;
  s.lastTaskKind = ' ';
  Lesson().startedMs = platform::NowMs();
}

void RunLesson() {
  LoadLessonOrDie();
  StartLesson();
  RunDirectiveLoop();
  ReleaseSection();
  AddResultsRow();
}

void NoteDirective(char letter) {
  ScoreState& s = Score();
  if (IsOneOf(letter, "DOQRWq")) s.lastTaskKind = letter == 'q' ? 'Q' : letter;
  if (IsOneOf(letter, "DOQTWdq")) {
    s.taskNumber = static_cast<int16_t>(s.taskNumber + 1);
    Session().taskPrefix = std::to_string(s.taskNumber) + ". ";
    Session().taskIndent.assign(Session().taskPrefix.size(), ' ');
  }
}

void RunDirectiveLoop() {
  LessonState& ls = Lesson();
  do {
    const char letter = NextDirective();
    ls.currentDirective = letter;
    if (letter != 'H') SaveScreen();
    NoteDirective(letter);
    Dispatch(letter);
    if (letter != 'H') RestoreScreen();
    if (Session().abortFlag) ls.currentDirective = '#';
  } while (ls.currentDirective != '#');
}

bool ParseLessonOption(const std::string& lesson, std::string& file, int32_t& offset) {
  const size_t colon = lesson.rfind(':');
  file = lesson.substr(0, colon);
  offset = 0;
  if (colon != std::string::npos) {
    const std::string digits = lesson.substr(colon + 1);
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    offset = static_cast<int32_t>(std::stol(digits));
  }
  return !file.empty() && file.find('/') == std::string::npos;
}

void OpenLessonMain(const std::string& lesson) {
  std::string file;
  int32_t offset = 0;
  ParseLessonOption(lesson, file, offset);  // the tutor's entry refused a wrong one
  LoadKeyTable();
  ScreenWithoutTitle();
  platform::Window(1, 1, 80, 25);
  Results().rows.clear();
  FillScreen();
  CursorOff();
  platform::Randomize();
  LessonState& ls = Lesson();
  // The class is the file's first digit for the course's own names (700.cod).
  const char digit = file.size() == 7 && file[0] >= '5' && file[0] <= '9' ? file[0] : '5';
  ls.classNumber = static_cast<int16_t>(digit - '0');
  ls.classIndex = static_cast<int16_t>(ls.classNumber - 5);
  ls.menuFileName = std::string(1, digit) + "00.ovl";
  ls.lessonFileName = file;
  ls.lessonOffset = offset;
  RunLesson();
}

void TutorMain() {
  LoadKeyTable();
  ShowTitleAndFonts();
  platform::Window(1, 1, 80, 25);
  Results().rows.clear();
  RestoreEarlierOutcomes();
  FillScreen();
  CursorOff();
  platform::Randomize();
  Session().giveUpLock = true;
  EnterPupilName();
  Session().giveUpLock = false;

  LessonState& ls = Lesson();
  while (true) {
    FillRow(0);
    ResetMenuValues();
    Session().giveUpLock = true;
    ChooseClass();
    ls.menuReopen = false;
    // Row 0 keeps the class digit and word of the strip over the background.
    std::memcpy(ls.classRow, platform::TextMemory(), sizeof ls.classRow);
    FillScreen();
    std::memcpy(platform::TextMemory(), ls.classRow, sizeof ls.classRow);
    MenuLoop();
  }
}
