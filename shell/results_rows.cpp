// The rows of the results log: the pending row that an H directive opens, the
// counters cells and the mark that AddResultsRow appends, and the lesson's top row.
#include "shell/results_rows.h"

#include <cstring>
#include <string_view>

#include "keyboard/key_reader.h"
#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/textmode.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "shell/lesson_outcome.h"
#include "shell/lesson_state.h"

using namespace platform::literals;

namespace {

constexpr char kBar = '\xB3';  // "│"
constexpr size_t kMaxText = 255;
constexpr size_t kMaxRowLength = 99;  // what one row of the log holds

// Every row lives for the whole run; its text is charged to the program's heap
// so that a very long run ends the way running out of memory always does.
void AppendRow(std::string row) {
  ResultsState& r = Results();
  if (static_cast<int>(r.rows.size()) >= kMaxResultsRows) {
    // The log is full: the row is refused and the pupil hears why nothing was added.
    platform::CrtWrite('\a');
    return;
  }
  if (row.size() > kMaxRowLength) row.resize(kMaxRowLength);
  void* block = AllocOrDie(static_cast<uint32_t>(row.size() + 1));
  std::memcpy(block, row.data(), row.size());
  r.rows.push_back(std::move(row));
}

std::string CounterCellFor(int16_t given, int16_t right, bool gaveUp) {
  if (gaveUp) return std::string(1, kBar) + std::string(" Отказ "_866);
  std::string text = std::to_string(right);
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  text += '/';
  text += std::to_string(given);
  PadRight(text, 7);
  return kBar + text;
}

// The pending rows of a title: false when a long title has no blank to break
// it at (the whole title then goes to the second row).
bool SplitTitleRows(int16_t classNumber, const std::string& title, std::string& row,
                    std::string& row2) {
  bool broke = true;
  row2.clear();
  row = static_cast<char>('0' + classNumber);
  row += kBar;
  row += title;
  if (row.size() > kMaxText) row.resize(kMaxText);

  if (row.size() > 45) {
    // Break at the last blank among the first 46 characters (1-based position i).
    size_t i = 0;
    for (size_t pos = 46; pos >= 1; --pos)
      if (row[pos - 1] == ' ') {
        i = pos;
        break;
      }
    broke = i != 0;
    row2 = std::string(" ") + kBar + row.substr(i);
    row.resize(i == 0 ? 0 : i - 1);
    PadRight(row2, 45);
    if (row2.size() == 45) row2 += "\xB3       \xB3       \xB3       \xB3       \xB3";
  }
  PadRight(row, 45);
  return broke;
}

// The first row completed with the four cells and the mark, as AddResultsRow
// appends it; a grade of 10 (no grading screen) shows 100/100 and 5.
std::string CompletedRow(std::string row, const LessonOutcome& o, int16_t grade) {
  const bool none = grade == 10;
  const int16_t full = 100;
  row += CounterCellFor(none ? full : o.questionsGiven, none ? full : o.questionsRight, o.gaveUp);
  row += CounterCellFor(none ? full : o.lettersGiven, none ? full : o.lettersRight, o.gaveUp);
  row += CounterCellFor(none ? full : o.signsGiven, none ? full : o.signsRight, o.gaveUp);
  row += CounterCellFor(none ? full : o.joinsGiven, none ? full : o.joinsRight, o.gaveUp);
  row += kBar;
  row += o.gaveUp ? std::string(" ") : std::to_string(none ? 5 : grade);
  return row;
}

LessonOutcomeHook outcomeHook = nullptr;
std::vector<LessonOutcome> earlierOutcomes;

LessonOutcome OutcomeOfLesson(int16_t grade) {
  const ScoreState& s = Score();
  const LessonState& ls = Lesson();
  LessonOutcome o;
  o.surname = Session().pupilSurname;
  o.name = Session().pupilName;
  o.classNumber = ls.classNumber;
  o.title = Results().lessonTitle;
  o.menuPath = ls.menuPath;
  o.startedMs = ls.startedMs;
  o.finishedMs = platform::NowMs();
  o.questionsGiven = s.questionsGiven;
  o.questionsRight = s.questionsRight;
  o.lettersGiven = s.lettersGiven;
  o.lettersRight = s.lettersRight;
  o.signsGiven = s.signsGiven;
  o.signsRight = s.signsRight;
  o.joinsGiven = s.joinsGiven;
  o.joinsRight = s.joinsRight;
  o.mark = grade == 10 ? 0 : grade;
  o.gaveUp = Session().abortFlag;
  return o;
}

}  // namespace

std::string CounterCell(int16_t given, int16_t right) {
  return CounterCellFor(given, right, Session().abortFlag);
}

void SetLessonOutcomeHook(LessonOutcomeHook hook) {
  outcomeHook = hook;
}

void RestoreResultsRows(const LessonOutcome& outcome) {
  std::string row, row2;
  SplitTitleRows(outcome.classNumber, outcome.title, row, row2);
  AppendRow(CompletedRow(row, outcome, outcome.mark == 0 ? 10 : outcome.mark));
  if (!row2.empty()) AppendRow(row2);
}

void SetEarlierOutcomes(std::vector<LessonOutcome> outcomes) {
  earlierOutcomes = std::move(outcomes);
}

void RestoreEarlierOutcomes() {
  for (const LessonOutcome& o : earlierOutcomes) RestoreResultsRows(o);
}

void BuildTitleRows() {
  ResultsState& r = Results();
  if (!SplitTitleRows(Lesson().classNumber, r.lessonTitle, r.resultRow, r.resultRow2)) {
    // A title the row cannot be broken in: a word for the author, and the
    // lesson goes on on the cleared screen.
    platform::TextAttr(0x07);
    platform::Window(1, 1, 80, 25);
    platform::ClrScr();
    platform::CrtWrite("Брумка дуpак!"_866);
  }
}

void DrawTopRow() {
  const int k = Lesson().classNumber - 5;
  for (int c = 0; c < platform::kCols; ++c) platform::PutCell(0, c, ' ', 0x20);
  platform::CellChar(0, 1) = static_cast<uint8_t>(180 + 2 * k);
  platform::CellChar(0, 2) = static_cast<uint8_t>(181 + 2 * k);
  for (int i = 0; i < 10; ++i) platform::CellChar(0, 5 + i) = kClassWordGlyphs[i];
  // Right-aligned so that the title ends in column 78; a title longer than the
  // row loses its beginning at the left edge of the screen.
  const std::string& title = Results().lessonTitle;
  const int start = 79 - static_cast<int>(title.size());
  for (size_t i = 0; i < title.size(); ++i) {
    const int col = start + static_cast<int>(i);
    if (col >= 0) platform::CellChar(0, col) = static_cast<uint8_t>(title[i]);
  }
}

void AddResultsRow() {
  ResultsState& r = Results();
  if (r.resultRow == "-") return;
  GradeTask();
  ScoreState& s = Score();
  const LessonOutcome outcome = OutcomeOfLesson(s.grade);
  if (outcomeHook) outcomeHook(outcome);
  if (s.grade == 10) {
    s.questionsGiven = s.questionsRight = s.lettersGiven = s.lettersRight = 100;
    s.signsGiven = s.signsRight = s.joinsGiven = s.joinsRight = 100;
    s.grade = 5;
  }
  AppendRow(CompletedRow(r.resultRow, outcome, outcome.mark == 0 ? 10 : outcome.mark));
  if (!r.resultRow2.empty()) AppendRow(r.resultRow2);
  FillRow(0);
  r.resultRow = "-";
}
