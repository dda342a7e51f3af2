// Small drawing and text helpers shared by the choosing exercises (answer choice,
// syllable choice, reading text, text page). Every cell access is clipped to the
// 80x25 screen, so a body that asks for cells off the screen never writes past
// text memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "exercises/text_block.h"
#include "screen/cells.h"

namespace choosing {

// The glyphs and attributes by name are in screen/cells.h.

// The whole screen as the text-output window.
void WholeScreenWindow();
// One line through the text-output window at a 0-based cell, cut at `lastCol`
// (and at the screen's edge) so that writing never wraps or scrolls.
void WriteAt(int row, int col, std::string_view text, uint8_t attr, int lastCol = 79);
// A block of lines joined by CR LF through a window whose top-left cell is
// (row, col); it reaches to the screen's right and bottom edges.
void WriteBlock(int row, int col, std::string_view text, uint8_t attr);

// "Нажмите  ~Enter~" centred on the hint row, shown while a verdict waits.
std::string PressEnterHint();

// The script line's first character, or 0 for an empty line.
inline char FirstChar(const std::string& line) {
  return line.empty() ? '\0' : line[0];
}

// `taskPrefix` for a task number: the number, a full stop and a blank.
std::string TaskPrefixFor(int16_t number);

}  // namespace choosing
