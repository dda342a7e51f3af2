// The reading text of an R block: its lines without brackets, the marked passage
// and the selectable words, kept for the whole block, and the two procedures the
// block runs its tasks with.
#pragma once
#include <cstdint>
#include <string>

#include "exercises/task_rules.h"

constexpr int kMaxReadingLines = task_rules::kReadingLines;
constexpr int kMaxReadingWidth = task_rules::kReadingWidth;
constexpr int kMaxSelectableWords = task_rules::kReadingWords;

struct SelectableWord {
  int16_t line = 0;              // 1-based line of the reading text
  int16_t first = 0, last = -1;  // 1-based positions in the shown line; empty when last < first
  uint8_t marked = 0, wanted = 0;
};

struct ReadingTextState {
  std::string lines[kMaxReadingLines];
  int16_t lineCount = 0;
  int16_t width = 0;
  int16_t left = 0;  // X: character j of line i is the cell (i + 2, X + j)
  int16_t passageLine = 0, passageFirst = 0, passageLast = -1;
  SelectableWord words[kMaxSelectableWords];
  int16_t wordCount = 0;
};

ReadingTextState& Reading();
void ResetReadingState();

// The next sub-directive letter of the block, or `#` at its end (`#R` or the
// end of the script).
char NextSubDirective();
// One word-marking task (sub-directive S) on the current reading text; `top` is
// the text's line count + 6.
void MarkWords(int16_t top);
