// The reading text of an R block: its lines without brackets, the marked passage
// and the selectable words, kept for the whole block, and the two procedures the
// block runs its tasks with.
#pragma once
#include <cstdint>
#include <string>

constexpr int kMaxReadingLines = 21;  // the text's box then reaches row 24
constexpr int kMaxReadingWidth = 72;  // the frame then runs from column 0 to column 77
constexpr int kMaxSelectableWords = 1000;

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
