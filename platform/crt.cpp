#include "platform/crt.h"

#include "platform/bioskey.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "platform/textmode.h"

namespace platform {

namespace {
CrtState crt;

int CursorRow() {
  return Video().cursorRow;
}
int CursorCol() {
  return Video().cursorCol;
}

void ScrollUp() {
  for (int r = crt.top - 1; r < crt.bottom - 1; ++r)
    for (int c = crt.left - 1; c < crt.right; ++c) {
      CellChar(r, c) = CellChar(r + 1, c);
      CellAttr(r, c) = CellAttr(r + 1, c);
    }
  for (int c = crt.left - 1; c < crt.right; ++c) PutCell(crt.bottom - 1, c, ' ', crt.textAttr);
}

void LineFeed(int& row) {
  if (row + 1 > crt.bottom - 1) {
    ScrollUp();
    row = crt.bottom - 1;
  } else {
    ++row;
  }
}
}  // namespace

CrtState& Crt() {
  return crt;
}
void ResetCrt() {
  crt = CrtState{};
}

void Window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kCols || bottom > kRows || left > right || top > bottom)
    return;  // an impossible window is ignored, as the original facility did
  crt.left = left;
  crt.top = top;
  crt.right = right;
  crt.bottom = bottom;
  SetCursorPos(top - 1, left - 1);
}

void GotoXY(int x, int y) {
  int col = crt.left - 1 + x - 1;
  int row = crt.top - 1 + y - 1;
  if (x < 1 || y < 1 || col > crt.right - 1 || row > crt.bottom - 1) return;
  SetCursorPos(row, col);
}

int WhereX() {
  return CursorCol() - (crt.left - 1) + 1;
}
int WhereY() {
  return CursorRow() - (crt.top - 1) + 1;
}

void TextAttr(uint8_t attr) {
  crt.textAttr = attr;
}
uint8_t TextAttr() {
  return crt.textAttr;
}

void ClrScr() {
  for (int r = crt.top - 1; r < crt.bottom; ++r)
    for (int c = crt.left - 1; c < crt.right; ++c) PutCell(r, c, ' ', crt.textAttr);
  SetCursorPos(crt.top - 1, crt.left - 1);
}

void ClrEol() {
  int r = CursorRow();
  for (int c = CursorCol(); c < crt.right; ++c) PutCell(r, c, ' ', crt.textAttr);
}

void CrtWrite(std::string_view bytes) {
  int row = CursorRow();
  int col = CursorCol();
  // A cursor left outside the window (by direct cursor placement) is taken back in.
  if (row < crt.top - 1 || row > crt.bottom - 1) row = crt.top - 1;
  if (col < crt.left - 1 || col > crt.right - 1) col = crt.left - 1;
  for (char ch : bytes) {
    auto c = static_cast<uint8_t>(ch);
    switch (c) {
      case 7:
        SpeakerBell();
        break;
      case 8:
        if (col > crt.left - 1) --col;
        break;
      case 10:
        LineFeed(row);
        break;
      case 13:
        col = crt.left - 1;
        break;
      default:
        PutCell(row, col, c, crt.textAttr);
        if (++col > crt.right - 1) {
          col = crt.left - 1;
          LineFeed(row);
        }
    }
  }
  SetCursorPos(row, col);
}

void CrtWrite(char c) {
  CrtWrite(std::string_view(&c, 1));
}

uint8_t CrtReadKey() {
  if (crt.pendingScan >= 0) {
    auto s = static_cast<uint8_t>(crt.pendingScan);
    crt.pendingScan = -1;
    return s;
  }
  uint16_t key = BiosReadKey();
  auto ascii = static_cast<uint8_t>(key & 0xFF);
  if (ascii == 0) crt.pendingScan = key >> 8;
  return ascii;
}

std::string CrtReadLn() {
  std::string line;
  for (;;) {
    uint8_t c = CrtReadKey();
    if (c == 0) {
      CrtReadKey();  // an extended key is ignored
      continue;
    }
    if (c == 13) break;
    if (c == 8) {
      if (!line.empty()) {
        line.pop_back();
        CrtWrite("\b \b");
      }
      continue;
    }
    if (c < 32 || line.size() >= 127) continue;
    line += static_cast<char>(c);
    CrtWrite(static_cast<char>(c));
  }
  CrtWrite("\r\n");
  return line;
}

void Delay(unsigned ms) {
  DelayMs(ms);
}

}  // namespace platform
