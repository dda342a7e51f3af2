// The text-output window: a rectangle of the screen (1-based, inclusive) inside
// which text is written at a cursor in the current attribute, with CR, LF
// (scrolling inside the window), BEL (a beep) and BS honoured; key waiting,
// key reading and line reading with echo.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct CrtState {
  int left = 1, top = 1, right = 80, bottom = 25;  // window, 1-based screen columns/rows
  uint8_t textAttr = 0x07;
  int pendingScan = -1;  // second half of an extended key for CrtReadKey
};

CrtState& Crt();
void ResetCrt();

void Window(int left, int top, int right, int bottom);  // 1-based; the cursor goes home
void GotoXY(int x, int y);                              // window-relative, 1-based
int WhereX();                                           // window-relative column of the cursor
int WhereY();
void TextAttr(uint8_t attr);
uint8_t TextAttr();
void ClrScr();  // the window in the current attribute; cursor home
void ClrEol();  // from the cursor to the window's right edge
void CrtWrite(std::string_view bytes);
void CrtWrite(char c);
uint8_t CrtReadKey();     // an extended key gives 0, then its scan code
std::string CrtReadLn();  // echoed; ends with Enter; Backspace erases
void Delay(unsigned ms);

}  // namespace platform
