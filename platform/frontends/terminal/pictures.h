// Pictures a terminal cannot draw cell for cell, shown by what they say: runs
// of picture codes that the program's font tables name as words (the title's
// plate and strips) become those words, centred in the run; a two-cell big
// digit (the mark) becomes a digit three rows tall in quadrant blocks where the
// cells above and below it are blank; other rows of big glyphs ("5 класс")
// become plain text. Every other cell stays as it is.
#pragma once
#include "platform/frontends/terminal/painter.h"

namespace platform::terminal {

using ShownScreen = ShownCell[kRows][kCols];

// Rewrites `cells`, the machine's screen as CellAsShown gives it.
void ShowPicturesAsText(ShownScreen& cells);

// The quadrant-block digit (2 columns, 3 rows) for 0 to 9: kBlockDigits[d][row]
// holds the two characters of that row.
extern const char32_t kBlockDigits[10][3][2];

}  // namespace platform::terminal
