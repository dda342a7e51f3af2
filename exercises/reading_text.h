// The reading text of an R block: its lines without brackets, the marked passage
// and the selectable words, kept for the whole block, and the two procedures the
// block runs its tasks with.
#pragma once
#include <cstdint>
#include <string>

#include "rules/task_rules.h"

constexpr int kMaxReadingLines = task_rules::kReadingLines;
constexpr int kMaxReadingWidth = task_rules::kReadingWidth;
constexpr int kMaxSelectableWords = task_rules::kReadingWords;

using task_rules::ReadingTextState;
using task_rules::SelectableWord;

ReadingTextState& Reading();
void ResetReadingState();

// The next sub-directive letter of the block, or `#` at its end (`#R` or the
// end of the script).
char NextSubDirective();
// One word-marking task (sub-directive S) on the current reading text; `top` is
// the text's line count + 6.
void MarkWords(int16_t top);
