// The answer-choice exercise (directives Q, q and I): a question on a panel, a
// numbered list of answers, a bar moved with Up and Down, one try, the verdict
// coloured, praise or scold in a box joined below.
#include <algorithm>
#include <string>
#include <vector>

#include "exercises/choice_screen.h"
#include "exercises/exercises.h"
#include "exercises/refusal.h"
#include "exercises/script_source.h"
#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "platform/cp866.h"
#include "platform/random.h"
#include "rules/task_rules.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"

using namespace platform::literals;
using namespace choosing;

namespace {

struct Answer {
  uint8_t* text = nullptr;  // heap block of 256 bytes: length byte, characters
  bool right = false;
  int16_t first = 0, last = 0;  // 1-based lines of the answer area
};

struct AnswerList {
  Answer answers[task_rules::kMaxAnswers];
  int16_t count = 0;
};

std::string ChoiceHint() {
  return std::string(14, ' ') + "~" + static_cast<char>(kArrowUp) + " " +
         static_cast<char>(kArrowDown) + std::string("~ - выбор ответа"_866) +
         std::string(15, ' ') + std::string("~Enter~ - ввод ответа"_866) + std::string(14, ' ');
}

// The answers of the task in heap blocks, as the list the exercise shuffles.
void StoreAnswers(const task_rules::ChoiceTask& task, AnswerList& list) {
  for (const task_rules::ChoiceAnswer& a : task.answers) {
    Answer& to = list.answers[list.count++];
    to.text = StoreText(a.text, task_rules::kMaxText);
    to.right = a.right;
    to.first = static_cast<int16_t>(a.first);
    to.last = static_cast<int16_t>(a.last);
  }
}

int16_t Height(const Answer& a) {
  return static_cast<int16_t>(a.last - a.first);
}

// Only answers of the same height trade places; the rows stay where they are.
void Shuffle(AnswerList& list) {
  std::vector<int> heights;
  for (int i = 0; i < list.count; ++i) heights.push_back(Height(list.answers[i]));
  const std::vector<int> order = task_rules::ShuffleChoiceOrder(heights, platform::RandomInt);
  const AnswerList before = list;
  for (int i = 0; i < list.count; ++i) {
    list.answers[i].text = before.answers[order[static_cast<size_t>(i)]].text;
    list.answers[i].right = before.answers[order[static_cast<size_t>(i)]].right;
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

void AnswerChoice(int16_t top, ChoiceMode mode) {
  if (mode == ChoiceMode::Branch) {
    Session().taskPrefix.clear();
    Session().taskIndent.clear();
  }

  ScriptSource script;
  const task_rules::ChoiceTask task =
      task_rules::ReadChoiceTask(script, Session().taskPrefix, Session().taskIndent);
  AnswerList list;
  StoreAnswers(task, list);

  const task_rules::ChoiceBox box = task_rules::LayOutChoice(
      task, top, mode == ChoiceMode::Branch, static_cast<int>(Session().pupilName.size()));
  const int T = box.T, W = box.W, C = box.C, R = box.R;
  // Nothing to choose from, or a box that leaves the screen: the task is refused.
  // The hint row is drawn only for a task that is shown, so that the notice does
  // not stand over a hint for keys that do nothing.
  if (box.refusal != task_rules::Refusal::None) {
    ShowRefusalNotice(box.refusal);
    return;
  }
  ShowHintLine(24, ChoiceHint());

  if (mode == ChoiceMode::Shuffled) Shuffle(list);
  Number(list);

  const int qn = task.questionLines;
  OpenBox(static_cast<int16_t>(C - 2), static_cast<int16_t>(R - 1), static_cast<int16_t>(C + W + 2),
          static_cast<int16_t>(R + T + 2), 4);
  const int questionCol =
      task.answerWidth > task.questionWidth ? C + (task.answerWidth - task.questionWidth) / 2 : C;
  WriteBlock(R, questionCol, task.question, kPanelAttr);
  DrawDivider(R + qn, C - 2, C + W + 2);
  DrawTitleBand(R, qn, C, C + W);

  const int answerCol = task.questionWidth > task.answerWidth
                            ? C + (task.questionWidth - task.answerWidth) / 2 + 2
                            : C + 1;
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
  if (mode != ChoiceMode::Branch) endMessage = FeedbackText(right);
  if (Session().abortFlag) return;

  ScoreState& score = Score();
  if (mode != ChoiceMode::Branch) {
    ++score.questionsGiven;
    if (right) ++score.questionsRight;
  }

  if (mode == ChoiceMode::Branch) {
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

  Session().giveUpLock = true;
  while (ReadKeyCode() != kKeyEnter) {
  }
  Session().giveUpLock = false;
}
