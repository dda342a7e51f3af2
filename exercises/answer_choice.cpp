// The answer-choice exercise (directives Q, q and I): a question on a panel, a
// numbered list of answers, a bar moved with Up and Down, one try, the verdict
// coloured, praise or scold in a box joined below.
#include <algorithm>
#include <string>

#include "exercises/choice_screen.h"
#include "exercises/exercises.h"
#include "exercises/refusal.h"
#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "platform/cp866.h"
#include "platform/random.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "shell/lesson_state.h"

using namespace platform::literals;
using namespace choosing;

namespace {

constexpr int kMaxAnswers = 25;
constexpr int kMaxBoxWidth = 74;  // the frame then runs from column 0 to column 78
// Shown question lines and raw answer lines are cut so the box keeps to kMaxBoxWidth.
constexpr size_t kMaxShownQuestionLine = kMaxBoxWidth - 1;
constexpr size_t kMaxRawAnswerLine = kMaxBoxWidth - 3;

struct Answer {
  uint8_t* text = nullptr;  // heap block of 256 bytes: length byte, characters
  bool right = false;
  int16_t first = 0, last = 0;  // 1-based lines of the answer area
};

struct Question {
  std::string text;  // shown lines joined by CR LF, at most 255 characters
  int16_t lines = 0;
  int16_t width = 0;
};

struct AnswerList {
  Answer answers[kMaxAnswers];
  int16_t count = 0;  // answers kept
  int16_t lines = 0;  // every answer and continuation line, dropped answers included
  int16_t width = 0;
  bool overflow = false;  // more answers than the list holds
};

std::string ChoiceHint() {
  return std::string(14, ' ') + "~" + static_cast<char>(kArrowUp) + " " +
         static_cast<char>(kArrowDown) + std::string("~ - выбор ответа"_866) +
         std::string(15, ' ') + std::string("~Enter~ - ввод ответа"_866) + std::string(14, ' ');
}

void AppendCapped(std::string& text, std::string_view more) {
  const size_t room = kMaxText - std::min(text.size(), kMaxText);
  text.append(more.substr(0, std::min(more.size(), room)));
}

void ReadQuestion(Question& q) {
  if (AtScriptEnd()) return;
  const LessonState& lesson = Lesson();
  std::string line;
  do {
    ReadScriptLine(line);
    if (FirstChar(line) == '$') break;
    std::string shown = " " + (q.lines == 0 ? lesson.taskPrefix : lesson.taskIndent) + line;
    if (shown.size() > kMaxShownQuestionLine) shown.resize(kMaxShownQuestionLine);
    q.width = std::max<int16_t>(q.width, static_cast<int16_t>(shown.size()));
    if (q.lines > 0) AppendCapped(q.text, "\r\n");
    AppendCapped(q.text, shown);
    ++q.lines;
  } while (!AtScriptEnd());
  ++q.width;
}

// The answer being gathered, before it goes into its heap block.
struct OpenAnswer {
  std::string text;
  bool right = false;
  int16_t first = 0;
  bool open = false;
};

void CloseAnswer(AnswerList& list, OpenAnswer& current, int16_t lastLine) {
  if (!current.open) return;
  current.open = false;
  if (list.count >= kMaxAnswers) {
    list.overflow = true;
    return;
  }
  Answer& a = list.answers[list.count++];
  a.text = StoreText(current.text, kMaxText);
  a.right = current.right;
  a.first = current.first;
  a.last = lastLine;
}

void ReadAnswers(AnswerList& list) {
  if (AtScriptEnd()) return;
  OpenAnswer current;
  std::string line;
  do {
    ReadScriptLine(line);
    if (line.size() > kMaxRawAnswerLine) line.resize(kMaxRawAnswerLine);
    list.width = std::max<int16_t>(list.width, static_cast<int16_t>(line.size()));
    if (FirstChar(line) == '#') break;
    ++list.lines;
    if (FirstChar(line) == ' ' && current.open) {
      current.text += "\r\n   ";
      current.text.append(line, 1);
      if (current.text.size() > kMaxText) current.text.resize(kMaxText);
      continue;
    }
    // Any other line opens the next answer; a continuation with no answer before
    // it is taken as a wrong answer of its own.
    CloseAnswer(list, current, static_cast<int16_t>(list.lines - 1));
    current.open = true;
    current.right = FirstChar(line) == '+';
    current.first = list.lines;
    current.text = "   " + line.substr(line.empty() ? 0 : 1);
    if (current.text.size() > kMaxText) current.text.resize(kMaxText);
  } while (!AtScriptEnd());
  // A list cut short by the end of the script keeps its last answer: only a `#`
  // line ends a list without being one.
  CloseAnswer(list, current, list.lines);
  list.width = static_cast<int16_t>(list.width + 3);
}

int16_t Height(const Answer& a) {
  return static_cast<int16_t>(a.last - a.first);
}

void Shuffle(AnswerList& list) {
  const int n = list.count;
  if (n < 2) return;
  const int k = platform::RandomInt(n * n);
  for (int i = 0; i < k; ++i) {
    const int a = 1 + platform::RandomInt(n);
    int b;
    do b = 1 + platform::RandomInt(n);
    while (b == a);
    Answer& x = list.answers[a - 1];
    Answer& y = list.answers[b - 1];
    // Only answers of the same height trade places; the rows stay where they are.
    if (Height(x) == Height(y)) {
      std::swap(x.text, y.text);
      std::swap(x.right, y.right);
    }
  }
}

void Number(AnswerList& list) {
  for (int i = 0; i < list.count; ++i) {
    uint8_t* t = list.answers[i].text;
    // Every answer text starts with three blanks, so the label always has room.
    t[1] = static_cast<uint8_t>(48 + i + 1);
    t[2] = '.';
  }
}

}  // namespace

void AnswerChoice(int16_t top, int16_t mode) {
  LessonState& lesson = Lesson();
  KeyboardState& kbd = Kbd();
  if (mode == 2) {
    lesson.taskPrefix.clear();
    lesson.taskIndent.clear();
  }

  Question q;
  ReadQuestion(q);
  AnswerList list;
  ReadAnswers(list);

  const int T = q.lines + list.lines;
  int W = std::max({static_cast<int>(list.width), static_cast<int>(q.width),
                    static_cast<int>(kbd.pupilName.size()) + 25});
  W = std::min(W, kMaxBoxWidth);
  const int C = (80 - W) / 2 - 1;
  const int R = top == 0 ? (24 - T) / 2 - 2 : top + 2 + (20 - top - T) / 2;
  const int lowestRow = mode == 2 ? R + T + 2 : R + T + 5;
  // Nothing to choose from, or a box that leaves the screen: the task is refused.
  // The hint row is drawn only for a task that is shown, so that the notice does
  // not stand over a hint for keys that do nothing.
  if (list.count == 0 || list.overflow || R - 1 < 0 || lowestRow > 24) {
    if (list.count == 0) ShowEmptyTaskNotice();
    else ShowDoesNotFitNotice();
    return;
  }
  ShowHintLine(24, ChoiceHint());

  if (mode == 0) Shuffle(list);
  Number(list);

  const int qn = q.lines;
  OpenBox(static_cast<int16_t>(C - 2), static_cast<int16_t>(R - 1), static_cast<int16_t>(C + W + 2),
          static_cast<int16_t>(R + T + 2), 4);
  const int questionCol = list.width > q.width ? C + (list.width - q.width) / 2 : C;
  WriteBlock(R, questionCol, q.text, kPanelAttr);
  for (int r = R; r < R + qn; ++r) PaintAttr(r, C, C + W, kPanelAttr);
  if (qn > 0) PutGlyph(R, C + W + 1, kLowerHalfBlock);
  for (int r = R + 1; r < R + qn; ++r) PutGlyph(r, C + W + 1, kFullBlock);
  DrawDivider(R + qn, C - 2, C + W + 2);
  PutGlyphs(R + qn, C + 1, C + W + 1, kShadowOnDivider);

  const int answerCol = q.width > list.width ? C + (q.width - list.width) / 2 + 2 : C + 1;
  std::string answers;
  for (int i = 0; i < list.count; ++i) {
    answers += BlockText(list.answers[i].text);
    answers += "\r\n";
  }
  WriteBlock(R + qn + 2, answerCol, answers, kBoxAttr);

  auto paint = [&](int i, uint8_t attr) {
    const Answer& a = list.answers[i];
    for (int j = a.first; j <= a.last; ++j) PaintAttr(R + qn + 1 + j, C, C + W, attr);
  };

  int current = 0;
  uint16_t key;
  do {
    paint(current, kBarAttr);
    key = ReadKeyCode();
    paint(current, kBoxAttr);
    if (key == kKeyUp) current = current == 0 ? list.count - 1 : current - 1;
    if (key == kKeyDown) current = current == list.count - 1 ? 0 : current + 1;
  } while (key != kKeyEnter && key != kKeyEsc);

  const bool right = list.answers[current].right;
  paint(current, right ? kRightAttr : kWrongAttr);

  std::string endMessage;
  if (mode != 2) endMessage = FeedbackText(right);
  if (kbd.abortFlag) return;

  ScoreState& score = Score();
  if (mode != 2) {
    ++score.questionsGiven;
    if (right) ++score.questionsRight;
  }

  if (mode == 2) {
    // A right answer to the branch question ends the lesson: the reader is left
    // at the end of the script, so the next directive is the end marker.
    std::string rest;
    if (right)
      while (!AtScriptEnd()) ReadScriptLine(rest);
    return;
  }

  ShowHintLine(24, PressEnterHint());
  DrawBox(static_cast<int16_t>(C - 2), static_cast<int16_t>(R + T + 2),
          static_cast<int16_t>(C + W + 2), static_cast<int16_t>(R + T + 5), 4);
  DrawDivider(R + T + 2, C - 2, C + W + 2);
  WriteAt(R + T + 4, C + 1 + (W - static_cast<int>(endMessage.size())) / 2, endMessage, kBarAttr);

  kbd.giveUpLock = true;
  while (ReadKeyCode() != kKeyEnter) {
  }
  kbd.giveUpLock = false;
}
