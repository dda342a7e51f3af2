// The reading-text exercise (directive R): a text in a box at the top of the
// screen, then a series of tasks on it until the block's `#R` line: answer
// choices placed below the text, and word marking (S), where the pupil marks the
// words named by the task with Left, Right and Space.
#include "exercises/reading_text.h"

#include <algorithm>
#include <string>

#include "exercises/choice_screen.h"
#include "exercises/exercises.h"
#include "exercises/refusal.h"
#include "exercises/script_source.h"
#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "lessondata/section_loader.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/dosmem.h"
#include "platform/program.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"

using namespace platform::literals;
using namespace choosing;

namespace {

ReadingTextState readingState;

std::string_view WordText(const ReadingTextState& rt, const SelectableWord& w) {
  if (w.line < 1 || w.line > rt.lineCount || w.last < w.first) return {};
  const std::string& l = rt.lines[w.line - 1];
  const auto from = static_cast<size_t>(w.first - 1);
  if (from >= l.size()) return {};
  return std::string_view(l).substr(from, static_cast<size_t>(w.last - w.first + 1));
}

void PaintWord(const ReadingTextState& rt, const SelectableWord& w, uint8_t attr) {
  PaintAttr(w.line + 2, rt.left + w.first, rt.left + w.last, attr);
}

void PaintPassage(const ReadingTextState& rt) {
  if (rt.passageLine > 0)
    PaintAttr(rt.passageLine + 2, rt.left + rt.passageFirst, rt.left + rt.passageLast, kRightAttr);
}

std::string MarkingHint() {
  return " ~" + std::string(1, static_cast<char>(kArrowLeft)) + " " +
         static_cast<char>(kArrowRight) + std::string("~ - Выбор слова"_866) + std::string(6, ' ') +
         std::string("~Пробел~ - отметка/отмена слова"_866) + std::string(7, ' ') +
         std::string("~Enter~ - ввод ответа"_866) + " ";
}

}  // namespace

ReadingTextState& Reading() {
  return readingState;
}
void ResetReadingState() {
  readingState = ReadingTextState{};
}

char NextSubDirective() {
  if (AtScriptEnd()) return '#';
  std::string line;
  do {
    ReadScriptLine(line);
  } while (FirstChar(line) != '@' && line.find("#R") == std::string::npos && !AtScriptEnd());
  if (AtScriptEnd() || line.find("#R") != std::string::npos) return '#';
  if (line.size() == 1) {
    platform::CrtWrite("\aBad data (@-error)");
    platform::HaltWithReason(1, "bad data in " + SectionPath() +
                                    ": a line of a reading text holds '@' and no letter; fix the "
                                    "lesson source and build the course again");
  }
  return line[1];
}

void MarkWords(int16_t top) {
  ReadingTextState& rt = Reading();
  for (int i = 0; i < rt.wordCount; ++i) rt.words[i].wanted = 0;

  ScriptSource script;
  const task_rules::MarkTask task =
      task_rules::ReadMarkTask(script, Session().taskPrefix, Session().taskIndent);
  for (const std::string& named : task.named)
    for (int i = 0; i < rt.wordCount; ++i)
      if (WordText(rt, rt.words[i]) == named) rt.words[i].wanted = 1;
  const int n = task.allLines;
  int tw = task.width;

  const task_rules::MarkBox box = task_rules::LayOutMarkWords(
      n, tw, top, rt.wordCount, static_cast<int>(Session().pupilName.size()));
  tw = box.tw;
  const int X2 = box.X2, B = box.B;
  // Nothing to mark, or a box that leaves the screen: the task is refused, with
  // no hint row under the notice.
  if (box.refusal != task_rules::Refusal::None) {
    ShowRefusalNotice(box.refusal);
    return;
  }
  ShowHintLine(24, MarkingHint());

  OpenBox(static_cast<int16_t>(X2 - 4), static_cast<int16_t>(B), static_cast<int16_t>(X2 + tw + 3),
          static_cast<int16_t>(B + n + 1), 4);
  DrawTitleBand(B + 1, n, X2 - 1, X2 + tw, kShadowOnBottom);
  std::string block;
  for (int i = 0; i < n; ++i) {
    if (i > 0) block += "\r\n";
    block += task.lines[static_cast<size_t>(i)];
  }
  WriteBlock(B + 1, X2, block, kPanelAttr);

  for (int i = 0; i < rt.wordCount; ++i) rt.words[i].marked = 0;
  int cursor = 0;
  uint16_t key;
  do {
    for (int i = 0; i < rt.wordCount; ++i) PaintWord(rt, rt.words[i], kBoxAttr);
    PaintPassage(rt);
    for (int i = 0; i < rt.wordCount; ++i)
      if (rt.words[i].marked) PaintWord(rt, rt.words[i], kMarkedAttr);
    PaintWord(rt, rt.words[cursor], rt.words[cursor].marked ? kMarkedBarAttr : kBarAttr);
    key = ReadKeyCode();
    PaintWord(rt, rt.words[cursor], kBoxAttr);
    PaintPassage(rt);
    if (key == kKeyLeft) cursor = cursor == 0 ? rt.wordCount - 1 : cursor - 1;
    if (key == kKeyRight) cursor = cursor == rt.wordCount - 1 ? 0 : cursor + 1;
    if (key == kKeyBlank) rt.words[cursor].marked ^= 1;
  } while (key != kKeyEnter && key != kKeyEsc);

  bool right = true;
  for (int i = 0; i < rt.wordCount; ++i) {
    const SelectableWord& w = rt.words[i];
    if (w.marked) PaintWord(rt, w, w.wanted ? kRightAttr : kWrongAttr);
    if (w.marked != w.wanted) right = false;
  }
  const std::string endMessage = FeedbackText(right);
  ScoreState& score = Score();
  ++score.questionsGiven;
  if (right) ++score.questionsRight;
  if (Session().abortFlag) return;

  ShowHintLine(24, PressEnterHint());
  DrawBox(static_cast<int16_t>(X2 - 4), static_cast<int16_t>(B + n + 1),
          static_cast<int16_t>(X2 + tw + 3), static_cast<int16_t>(B + n + 4), 4);
  DrawDivider(B + n + 1, X2 - 4, X2 + tw + 3);
  DrawTitleBand(B + n + 1, 0, X2 - 1, X2 + tw);  // the band's shadow along the new divider
  WriteAt(B + n + 3, X2 + (tw - static_cast<int>(endMessage.size())) / 2, endMessage, kBarAttr);

  Session().giveUpLock = true;
  while (ReadKeyCode() != kKeyEnter) {
  }
  Session().giveUpLock = false;
}

void ReadingText() {
  ReadingTextState& rt = Reading();
  rt = ReadingTextState{};
  if (!AtScriptEnd()) {
    std::string line;
    do {
      ReadScriptLine(line);
      if (FirstChar(line) == '$') break;
      task_rules::AddReadingLine(rt, line);
    } while (!AtScriptEnd());
  }

  const int X = (80 - rt.width) / 2 - 2;
  rt.left = static_cast<int16_t>(X);
  OpenBox(static_cast<int16_t>(X - 2), 2, static_cast<int16_t>(X + rt.width + 3),
          static_cast<int16_t>(rt.lineCount + 3), 4);
  std::string block;
  for (int i = 0; i < rt.lineCount; ++i) {
    if (i > 0) block += "\r\n";
    block += rt.lines[i];
  }
  WriteBlock(3, X + 1, block, kBoxAttr);
  PaintPassage(rt);

  ScoreState& score = Score();
  char letter;
  do {
    SavedScreen saved;
    platform::HeapScope scope;
    letter = NextSubDirective();
    ++score.taskNumber;
    Session().taskPrefix = TaskPrefixFor(score.taskNumber);
    Session().taskIndent.assign(Session().taskPrefix.size(), ' ');
    switch (letter) {
      case 'Q':
        AnswerChoice(rt.lineCount, ChoiceMode::Shuffled);
        break;
      case 'q':
        AnswerChoice(rt.lineCount, ChoiceMode::InOrder);
        break;
      case 'I':
        AnswerChoice(rt.lineCount, ChoiceMode::Branch);
        break;
      case 'S':
        MarkWords(static_cast<int16_t>(rt.lineCount + 6));
        break;
      default:
        break;  // other letters are passed over, number and all
    }
    if (Session().abortFlag) letter = '#';
  } while (letter != '#');
}
