// The text-screen toolkit. Everything here writes cells straight into text
// memory, so boxes, shadows and whole-screen restores appear at once.
#include "screen/toolkit.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/bioskey.h"
#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/dosmem.h"
#include "platform/program.h"
#include "platform/textmode.h"
#include "screen/cells.h"
#include "session/session.h"

using namespace platform::literals;

namespace {

constexpr int kMaxSavedScreens = 15;

// The glyphs of each frame style: top-left, top-right, bottom-left, bottom-right,
// left side, right side, top edge, bottom edge.
constexpr uint8_t kFrames[5][8] = {
    {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xB3, 0xC4, 0xC4},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xBA, 0xCD, 0xCD},
    {0xD6, 0xB7, 0xD3, 0xBD, 0xBA, 0xBA, 0xC4, 0xC4},
    {0xD5, 0xB8, 0xD4, 0xBE, 0xB3, 0xB3, 0xCD, 0xCD},
    {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08},
};

bool Setup() {
  return Screen().variant == ToolkitVariant::Setup;
}

uint8_t BoxAttr() {
  return Setup() ? 0x70 : kBoxAttr;
}
uint8_t BackgroundAttr() {
  return Setup() ? 0x08 : 0x21;
}

bool OnScreen(int row, int col) {
  return row >= 0 && row < platform::kRows && col >= 0 && col < platform::kCols;
}

// Boxes may be asked for partly off the screen by bad data; such cells are
// simply not drawn, never written past text memory.
void Put(int row, int col, uint8_t ch, uint8_t attr) {
  if (OnScreen(row, col)) platform::PutCell(row, col, ch, attr);
}

void Shade(int row, int col) {
  if (!OnScreen(row, col)) return;
  uint8_t& a = platform::CellAttr(row, col);
  if (Setup())
    a = 0x10;
  else
    a = (a & 0x08) ? 0x09 : 0x10;  // keep cells of the second font in that font
}

}  // namespace

void CursorOff() {
  platform::SetCursorType(0x20, 0x00);
  Screen().cursorVisible = 0;
}

void CursorOn() {
  platform::SetCursorType(0x06, 0x07);
  Screen().cursorVisible = 1;
}

void SaveScreen() {
  ScreenState& s = Screen();
  ++s.depth;
  if (s.depth > kMaxSavedScreens) {
    platform::CrtWrite("\a\a\a");
    platform::HaltWithReason(1, "more than " + std::to_string(kMaxSavedScreens) +
                                    " screens saved at once; the lesson data nests too deep");
  }
  std::memcpy(s.slots[s.depth - 1], platform::TextMemory(), platform::kTextBytes);
}

void RestoreScreen() {
  ScreenState& s = Screen();
  // No caller restores more than it saved; an unbalanced call leaves the screen alone.
  if (s.depth < 1) return;
  if (s.depth <= kMaxSavedScreens)
    std::memcpy(platform::TextMemory(), s.slots[s.depth - 1], platform::kTextBytes);
  --s.depth;
}

SavedScreen::SavedScreen() : exceptions_(std::uncaught_exceptions()) {
  SaveScreen();
}

SavedScreen::~SavedScreen() {
  if (std::uncaught_exceptions() > exceptions_) return;  // the program is ending
  Restore();
}

void SavedScreen::Restore() {
  if (held_) RestoreScreen();
  held_ = false;
}

void DrawBox(int left, int top, int right, int bottom, int style) {
  const int L = left, T = top, R = right, B = bottom;
  // An unknown style would index past the frame table; fall back to the panel frame.
  const uint8_t* f = kFrames[(style >= 0 && style <= 4) ? style : 4];
  const uint8_t a = BoxAttr();

  for (int r = T; r <= B; ++r)
    for (int c = L; c <= R; ++c) Put(r, c, ' ', a);
  for (int r = T; r <= B; ++r) {
    Put(r, L, f[4], a);
    Put(r, R, f[5], a);
  }
  for (int c = L; c <= R; ++c) {
    Put(T, c, f[6], a);
    Put(B, c, f[7], a);
  }
  Put(B, R, f[3], a);
  Put(B, L, f[2], a);
  Put(T, R, f[1], a);
  Put(T, L, f[0], a);

  if (B < 24)
    for (int c = L + 2; c <= R + 2 && c < platform::kCols; ++c) Shade(B + 1, c);
  const int lastRow = Setup() ? 23 : 24;
  for (int r = T + 1; r <= B + 1 && r <= lastRow; ++r) {
    if (R < 79) Shade(r, R + 1);
    if (R < 78) Shade(r, R + 2);
  }
}

void OpenBox(int left, int top, int right, int bottom, int style) {
  if (!Setup()) {
    DrawBox(left, top, right, bottom, style);
    return;
  }
  const int cx = (left + right) / 2, cy = (top + bottom) / 2;
  // The first box is three by three round the centre; a box narrower or lower
  // than that starts at its own size, so the growth never leaves cells outside it.
  int l = std::max(cx - 1, static_cast<int>(left)), t = std::max(cy - 1, static_cast<int>(top));
  int r = std::min(cx + 1, static_cast<int>(right)), b = std::min(cy + 1, static_cast<int>(bottom));
  for (;;) {
    DrawBox(static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
            static_cast<int16_t>(b), style);
    if (l > left) --l;
    if (t > top) --t;
    if (r < right) ++r;
    if (b < bottom) ++b;
    platform::DelayMs(2);
    if (l <= left && b >= bottom) break;
    if (platform::BiosKeyWaiting()) break;  // the key stays for the caller
  }
  DrawBox(left, top, right, bottom, style);
}

void ShowHintLine(int16_t row, std::string_view text) {
  const uint8_t plain = Setup() ? 0x70 : 0x24;
  const uint8_t toggle = Setup() ? 0x0F : 0x07;
  uint8_t attr = plain;
  int col = 0;
  for (char ch : text) {
    if (ch == '~') {
      attr ^= toggle;
      continue;
    }
    // Hint texts are laid out for exactly 80 cells; a longer one stops at the row's end.
    if (col >= platform::kCols) break;
    Put(row, col++, static_cast<uint8_t>(ch), attr);
  }
}

std::string FeedbackText(bool praise) {
  if (Session().abortFlag || platform::BiosKeyWaiting()) return {};
  if (praise)
    return std::string(" Молодец, "_866) + Session().pupilName + std::string("! Так деpжать! "_866);
  return std::string(" Ошибка, "_866) + Session().pupilName + std::string(". Не спешите! "_866);
}

void CrtWriteAt(int row, int col, std::string_view text, uint8_t attr) {
  // A cell off the screen would leave the cursor where it was; nothing is written then.
  if (!OnScreen(row, col)) return;
  platform::GotoXY(col + 1, row + 1);
  platform::TextAttr(attr);
  platform::CrtWrite(text);
}

void PutChars(int row, int col, std::string_view text) {
  for (char ch : text) {
    if (row < 0 || row >= platform::kRows || col < 0 || col >= platform::kCols) return;
    platform::CellChar(row, col++) = static_cast<uint8_t>(ch);
  }
}

void PaintAttr(int row, int fromCol, int toCol, uint8_t attr) {
  if (row < 0 || row >= platform::kRows) return;
  for (int c = std::max(fromCol, 0); c <= toCol && c < platform::kCols; ++c)
    platform::CellAttr(row, c) = attr;
}

void FillRow(int16_t row) {
  if (row < 0 || row >= platform::kRows) return;
  for (int c = 0; c < platform::kCols; ++c) platform::PutCell(row, c, kFullBlock, BackgroundAttr());
}

void FillScreen() {
  for (int r = 0; r < platform::kRows; ++r) FillRow(static_cast<int16_t>(r));
}

void* AllocOrDie(uint32_t size) {
  if (void* p = platform::HeapAlloc(size)) return p;
  platform::Window(1, 1, 80, 24);  // the bottom row keeps what it shows
  platform::TextAttr(0x07);
  platform::ClrScr();
  platform::CrtWrite("No free memory!\a");
  platform::HaltWithReason(1, "out of memory: " + std::to_string(size) + " bytes asked for, " +
                                  std::to_string(platform::HeapMaxAvail()) +
                                  " free; the lesson is too large for the tutor");
}

void PadRight(std::string& text, int16_t width) {
  // Texts are at most 255 characters long, whatever width is asked for.
  const size_t w = width < 0 ? 0 : (width > 255 ? 255 : static_cast<size_t>(width));
  if (text.size() < w) text.append(w - text.size(), ' ');
}

void DrawTitleBand(int top, int rows, int left, int right, uint8_t under, int clipLeft,
                   int clipRight) {
  const int from = std::max(clipLeft, 0), to = std::min(clipRight, platform::kCols - 1);
  auto glyph = [&](int row, int col, uint8_t ch) {
    if (row >= 0 && row < platform::kRows && col >= from && col <= to)
      platform::CellChar(row, col) = ch;
  };
  for (int r = top; r < top + rows; ++r)
    PaintAttr(r, std::max(left, from), std::min(right, to), kPanelAttr);
  if (rows > 0) glyph(top, right + 1, kLowerHalfBlock);
  for (int r = top + 1; r < top + rows; ++r) glyph(r, right + 1, kFullBlock);
  for (int c = left + 1; c <= right + 1; ++c) glyph(top + rows, c, under);
}

void OpenTitledBox(int left, int top, int right, int bottom) {
  OpenBox(left, top, right, bottom, 4);
  DrawDivider(top + 2, left, right);
  DrawTitleBand(top + 1, 1, left + 2, right - 2);
}

void DrawDivider(int row, int left, int right) {
  if (row < 0 || row >= platform::kRows) return;
  for (int c = std::max<int>(left, 0); c <= std::min<int>(right, platform::kCols - 1); ++c)
    platform::CellChar(row, c) = c == left    ? kDividerLeft
                                 : c == right ? kDividerRight
                                              : kDividerLine;
}
