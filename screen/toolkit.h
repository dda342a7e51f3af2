// The text-screen toolkit: cursor, the saved-screen stack, framed boxes with
// their shadow, the hint line, praise and scold texts, the background fill,
// allocation that ends the program when memory runs out, padding.
// `tutor` uses the full toolkit; the setup programs switch to their variant.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/cells.h"

enum class ToolkitVariant { Tutor, Setup };

struct ScreenState {
  ToolkitVariant variant = ToolkitVariant::Tutor;
  int16_t depth = 0;             // saved-screen stack depth
  uint8_t slots[15][4000] = {};  // slot n-1 holds the screen pushed at depth n
  uint8_t cursorVisible = 1;
};

ScreenState& Screen();
void ResetScreenState(ToolkitVariant variant = ToolkitVariant::Tutor);

void CursorOff();
void CursorOn();
void SaveScreen();
void RestoreScreen();
// A screen saved for as long as it lives: restored at the end of its C++ scope,
// or earlier by Restore. A program ending (Halt) on the way out leaves the
// screen as it is, as the original does.
class SavedScreen {
 public:
  SavedScreen();
  ~SavedScreen();
  SavedScreen(const SavedScreen&) = delete;
  SavedScreen& operator=(const SavedScreen&) = delete;
  void Restore();

 private:
  int exceptions_;
  bool held_ = true;
};
void DrawBox(int left, int top, int right, int bottom, int style);
void OpenBox(int left, int top, int right, int bottom, int style);
void ShowHintLine(int16_t row, std::string_view text);
std::string FeedbackText(bool praise);
// A divider across a style-4 box on `row`: the left joint (glyph 0Ah) at column
// `left`, the line (0Bh) between, the right joint (0Ch) at `right`. Only
// characters change; cells off the screen are skipped.
void DrawDivider(int row, int left, int right);
// A title band of `rows` rows from `top`, columns `left` to `right`, painted in
// the band colour (67h), and its shadow: glyph 220 right of the first row, 219
// right of each row under it, `under` along the row below the band from left+1
// to right+1 (glyph 17 where that row is a divider, 18 where it is the box's
// bottom edge). The text keeps its characters; the band's text is the caller's
// to write, before or after. Cells outside the columns clipLeft..clipRight or
// off the screen are not drawn.
void DrawTitleBand(int top, int rows, int left, int right, uint8_t under = kShadowOnDivider,
                   int clipLeft = 0, int clipRight = 79);
// The dialog box of the tutor: the panel frame from (left, top) to (right,
// bottom) opened as OpenBox does, with the divider on row top+2 and a title
// band of one row over it, from left+2 to right-2. The title itself is the
// caller's to write.
void OpenTitledBox(int left, int top, int right, int bottom);
// Writes `text` in `attr` through the CRT from the 0-based cell (row, col) of the
// text window: the cursor ends after it, where the next CrtWrite goes on, and a
// text past the window's right edge wraps as the CRT wraps it (a line that must
// be cut at a column is the exercises' choosing::WriteAt). A cell off the screen
// writes nothing.
void CrtWriteAt(int row, int col, std::string_view text, uint8_t attr);
// Characters only from (row, col) on, the cells keep their attributes; the text
// stops at the screen's edge, so it never runs into the next row.
void PutChars(int row, int col, std::string_view text);
// The attribute of the cells fromCol..toCol of `row`, within the screen.
void PaintAttr(int row, int fromCol, int toCol, uint8_t attr);
void FillRow(int16_t row);
void FillScreen();
void* AllocOrDie(uint32_t size);
void PadRight(std::string& text, int16_t width);
