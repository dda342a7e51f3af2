// The rows of the results log: the pending row that an H directive opens, the
// counters cells and the mark that AddResultsRow appends, and the lesson's top row.
#include "shell/results_rows.h"

#include <cstring>
#include <string_view>

#include "keyboard/key_reader.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/textmode.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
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

}  // namespace

std::string CounterCell(int16_t given, int16_t right) {
  if (Kbd().abortFlag) return std::string(1, kBar) + std::string(" Отказ "_866);
  std::string text = std::to_string(right);
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  text += '/';
  text += std::to_string(given);
  PadRight(text, 7);
  return kBar + text;
}

void BuildTitleRows() {
  ResultsState& r = Results();
  r.resultRow2.clear();
  r.resultRow = static_cast<char>('0' + Lesson().classNumber);
  r.resultRow += kBar;
  r.resultRow += r.lessonTitle;
  if (r.resultRow.size() > kMaxText) r.resultRow.resize(kMaxText);

  if (r.resultRow.size() > 45) {
    // Break at the last blank among the first 46 characters (1-based position i).
    size_t i = 0;
    for (size_t pos = 46; pos >= 1; --pos)
      if (r.resultRow[pos - 1] == ' ') {
        i = pos;
        break;
      }
    if (i == 0) {
      // A title the row cannot be broken in: a word for the author, and the
      // lesson goes on on the cleared screen.
      platform::TextAttr(0x07);
      platform::Window(1, 1, 80, 25);
      platform::ClrScr();
      platform::CrtWrite("Брумка дуpак!"_866);
    }
    r.resultRow2 = std::string(" ") + kBar + r.resultRow.substr(i);
    r.resultRow.resize(i == 0 ? 0 : i - 1);
    PadRight(r.resultRow2, 45);
    if (r.resultRow2.size() == 45)
      r.resultRow2 += "\xB3       \xB3       \xB3       \xB3       \xB3";
  }
  PadRight(r.resultRow, 45);
}

void DrawTopRow() {
  const int k = Lesson().classNumber - 5;
  for (int c = 0; c < platform::kCols; ++c) platform::PutCell(0, c, ' ', 0x20);
  platform::CellChar(0, 1) = static_cast<uint8_t>(180 + 2 * k);
  platform::CellChar(0, 2) = static_cast<uint8_t>(181 + 2 * k);
  static constexpr uint8_t kClassWord[10] = {190, 191, 192, 193, 194, 195, 196, 197, 196, 197};
  for (int i = 0; i < 10; ++i) platform::CellChar(0, 5 + i) = kClassWord[i];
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
  if (s.grade == 10) {
    s.questionsGiven = s.questionsRight = s.lettersGiven = s.lettersRight = 100;
    s.signsGiven = s.signsRight = s.joinsGiven = s.joinsRight = 100;
    s.grade = 5;
  }
  std::string row = r.resultRow;
  row += CounterCell(s.questionsGiven, s.questionsRight);
  row += CounterCell(s.lettersGiven, s.lettersRight);
  row += CounterCell(s.signsGiven, s.signsRight);
  row += CounterCell(s.joinsGiven, s.joinsRight);
  row += kBar;
  row += Kbd().abortFlag ? std::string(" ") : std::to_string(s.grade);
  AppendRow(std::move(row));
  if (!r.resultRow2.empty()) AppendRow(r.resultRow2);
  FillRow(0);
  r.resultRow = "-";
}
