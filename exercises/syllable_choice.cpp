// The syllable-choice exercise (directive O): a statement on a panel, short lines
// in two columns, each with bracketed choices; the pupil takes one choice per
// line with Left, Right and Enter. A long list is split into pages, each a task
// of its own with its own number and closing prompt.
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
#include "platform/crt.h"
#include "platform/random.h"
#include "rules/task_rules.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"

using namespace platform::literals;
using namespace choosing;

namespace {

constexpr int kMaxPageLines = task_rules::kSyllablePageLines;
constexpr int kMaxChoices = task_rules::kSyllableChoices;

struct SyllableLine {
  uint8_t* text = nullptr;  // heap block: length byte, characters without brackets
  int16_t right = 0;
  int16_t choices = 0;
  int16_t first[kMaxChoices] = {};
  int16_t last[kMaxChoices] = {};
  int16_t x = 0, y = 0;
};

struct Page {
  SyllableLine lines[kMaxPageLines];
  int16_t count = 0;
  bool last = false;
  bool metEnd = false;  // the page reading met the `#` line
};

std::string SyllableHint() {
  return std::string(14, ' ') + "~" + static_cast<char>(kArrowLeft) + " " +
         static_cast<char>(kArrowRight) + std::string("~ - выбор слога"_866) +
         std::string(16, ' ') + std::string("~Enter~ - ввод ответа"_866) + std::string(14, ' ');
}

void TakeLineApart(const std::string& line, SyllableLine& out) {
  const task_rules::SyllableLine parts = task_rules::SplitSyllableLine(line);
  if (!parts.numberValid) platform::CrtWrite('\a');
  out.right = static_cast<int16_t>(parts.right);
  out.choices = static_cast<int16_t>(parts.first.size());
  for (size_t i = 0; i < parts.first.size(); ++i) {
    out.first[i] = static_cast<int16_t>(parts.first[i]);
    out.last[i] = static_cast<int16_t>(parts.last[i]);
  }
  out.text = StoreText(parts.text, parts.text.size());
}

void ReadPage(Page& page, int s) {
  ScriptSource script;
  const task_rules::SyllablePage read = task_rules::ReadSyllablePage(script, s);
  page.count = 0;
  for (const std::string& line : read.lines) TakeLineApart(line, page.lines[page.count++]);
  page.last = read.last;
  page.metEnd = read.metEnd;
}

void ShufflePage(Page& page) {
  const std::vector<int> order = task_rules::ShuffleSyllableLines(page.count, platform::RandomInt);
  const std::vector<SyllableLine> before(page.lines, page.lines + page.count);
  for (int i = 0; i < page.count; ++i)
    page.lines[i] = before[static_cast<size_t>(order[static_cast<size_t>(i)])];
}

int Length(const SyllableLine& l) {
  return static_cast<int>(BlockText(l.text).size());
}

}  // namespace

void SyllableChoice() {
  WholeScreenWindow();
  platform::TextAttr(kBoxAttr);

  ScoreState& score = Score();

  ScriptSource script;
  const task_rules::SyllableStatement read =
      task_rules::ReadSyllableStatement(script, Session().taskPrefix, Session().taskIndent);
  const std::vector<std::string>& statement = read.lines;
  const int s = static_cast<int>(statement.size()), sw = read.width;
  // With the script at its end there is no line left for a page (not even the
  // `#` line): the body gives nothing to ask and is refused, with no hint row
  // under the notice. Otherwise the first page reads at least one line.
  if (task_rules::SyllableRefusal(script) != task_rules::Refusal::None) {
    ShowEmptyTaskNotice();
    return;
  }
  ShowHintLine(24, SyllableHint());

  static Page page;  // 25 lines of 40 choices: kept off the stack
  for (;;) {
    platform::TextAttr(kBoxAttr);
    SaveScreen();
    page = Page{};
    ReadPage(page, s);
    if (page.count == 0 && !page.metEnd) {
      // The script ended without a `#` line right after a full page and left
      // this one nothing to ask: it is not shown.
      RestoreScreen();
      break;
    }
    ShufflePage(page);

    const int n = page.count;
    std::vector<int> lengths;
    for (int i = 0; i < n; ++i) lengths.push_back(Length(page.lines[i]));
    const task_rules::SyllableBox box = task_rules::LayOutSyllablePage(lengths, s, sw);
    for (int i = 0; i < n; ++i) {
      page.lines[i].x = static_cast<int16_t>(box.x[static_cast<size_t>(i)]);
      page.lines[i].y = static_cast<int16_t>(box.y[static_cast<size_t>(i)]);
    }
    const int Wd = box.Wd, H = box.H, C = box.C, R = box.R, sShift = box.sShift,
              tShift = box.tShift;
    const int innerRight = C + Wd;

    OpenBox(static_cast<int16_t>(C - 2), static_cast<int16_t>(R - 1),
            static_cast<int16_t>(C + Wd + 2), static_cast<int16_t>(R + H + 2), 4);
    DrawDivider(R + s, C - 2, C + Wd + 2);
    for (int j = 0; j < s; ++j)
      WriteAt(R + j, C + sShift, statement[static_cast<size_t>(j)], kPanelAttr, innerRight);
    // Every page shows its own number over the one the statement was built with.
    if (s > 0) WriteAt(R, C + sShift + 1, std::to_string(score.taskNumber), kPanelAttr, innerRight);
    DrawTitleBand(R, s, C, C + Wd);
    for (int i = 0; i < n; ++i) {
      const SyllableLine& l = page.lines[i];
      WriteAt(R + s + 1 + l.y, C + tShift + l.x, BlockText(l.text), kBoxAttr, innerRight);
    }

    for (int i = 0; i < n && !Session().abortFlag; ++i) {
      const SyllableLine& l = page.lines[i];
      // A line without any choice has nothing to take: it is not asked.
      if (l.choices == 0) continue;
      const int row = R + s + 1 + l.y;
      const int base = C + tShift + l.x - 1;
      auto paint = [&](int choice, uint8_t attr) {
        PaintAttr(row, base + l.first[choice - 1], std::min(base + l.last[choice - 1], innerRight),
                  attr);
      };
      int current = 1;
      Session().giveUpLock = false;
      uint16_t key;
      do {
        paint(current, kBarAttr);
        key = ReadKeyCode();
        paint(current, kBoxAttr);
        if (key == kKeyLeft) current = current == 1 ? l.choices : current - 1;
        if (key == kKeyRight) current = current == l.choices ? 1 : current + 1;
        if (Session().abortFlag) break;
      } while (key != kKeyEnter);
      if (Session().abortFlag) break;
      const bool right = current == l.right;
      paint(current, right ? kRightAttr : kWrongAttr);
      ++score.questionsGiven;
      if (right) ++score.questionsRight;
    }

    if (!Session().abortFlag) {
      DrawBox(static_cast<int16_t>(C - 2), static_cast<int16_t>(R + H + 2),
              static_cast<int16_t>(C + Wd + 2), static_cast<int16_t>(R + H + 5), 4);
      DrawDivider(R + H + 2, C - 2, C + Wd + 2);
      WriteAt(R + H + 4, C + (Wd - 17) / 2, " Нажмите <Enter> "_866, kBarAttr);
      Session().giveUpLock = true;
      while (ReadKeyCode() != kKeyEnter) {
      }
      Session().giveUpLock = false;
    }

    RestoreScreen();
    if (!page.last) ++score.taskNumber;
    if (page.last || Session().abortFlag) break;
  }
}
