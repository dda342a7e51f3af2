// Pieces shared by the two typing exercises (letter entry and punctuation): the
// statement, the places written as <answer>, line blocks of fixed size, the task
// box with its statement panel, the end box and the help rows.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "exercises/text_block.h"
#include "rules/task_rules.h"
#include "screen/cells.h"

namespace typing {

// Glyphs kept inside the line texts (the place marks come with the rules).
using task_rules::kGapMark1;
using task_rules::kGapMark2;
using task_rules::kJoinMark;
using task_rules::kSignMark;
using task_rules::SanitizeBodyLine;
using task_rules::TakePlace;
// The line texts carry the letter gap in the glyphs the screen shows it with.
static_assert(kGapMark1 == static_cast<char>(kGapMarkLeft) &&
              kGapMark2 == static_cast<char>(kGapMarkRight) &&
              kJoinMark == static_cast<char>(kJoinGlyph));
constexpr char kHighlight = 0x10;                      // the place being asked (punctuation)
constexpr char kEmptyWrong = 0x14;                     // a wrong empty letter answer
constexpr char kBlankWrong = static_cast<char>(0xDC);  // a wrong blank

struct Statement {
  std::string text;   // shown lines joined by LF CR, at most 255 characters
  int16_t lines = 0;  // every statement line, shown or not
  int16_t width = 0;  // the longest shown line
};

// Reads the lines up to the `$` line (or the end of the script).
void ReadStatement(Statement& st);

// A line held in a heap block of `size` bytes: byte 0 the length, then the text.
struct LineBlock {
  uint8_t* data = nullptr;
  uint8_t size = 0;
};
LineBlock NewLineBlock(uint8_t size, std::string_view text);  // text clipped to fit
inline std::string_view BlockText(const LineBlock& b) {
  return ::BlockText(b.data);
}
void BlockSet(LineBlock& b, std::string_view text);  // clipped to fit

void PlaceCursor(int row, int col);

// The exercise box: frame, divider on row R+s, statement panel with its shadow.
void DrawTaskBox(int C, int R, int Wd, int bottom, const Statement& st, int sShift,
                 bool writeTaskNumber);
// The end box with " Нажмите <Enter> "; waits for Enter under the give-up lock.
void EndBoxAndWait(int C, int Wd, int top, int promptRow, int promptCol);

// Help rows.
void ShowLetterHelp();
void ShowLetterEntryJoinHelp();
void ShowPunctuationJoinHelp();
void ShowSignHelp();
std::string LetterHelpRow23();
std::string LetterHelpRow24();
std::string LetterEntryJoinHelp();
std::string PunctuationJoinHelp();
std::string SignHelp();

}  // namespace typing
