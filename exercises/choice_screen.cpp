#include "exercises/choice_screen.h"

#include <algorithm>

#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/textmode.h"
#include "screen/toolkit.h"

using namespace platform::literals;

namespace choosing {

namespace {
bool OnScreen(int row, int col) {
  return row >= 0 && row < platform::kRows && col >= 0 && col < platform::kCols;
}
}  // namespace

void WholeScreenWindow() {
  platform::Window(1, 1, platform::kCols, platform::kRows);
}

void WriteAt(int row, int col, std::string_view text, uint8_t attr, int lastCol) {
  if (row < 0 || row >= platform::kRows) return;
  // Cells left of the screen are dropped from the front of the text.
  if (col < 0) {
    const size_t skip = static_cast<size_t>(-col);
    if (skip >= text.size()) return;
    text.remove_prefix(skip);
    col = 0;
  }
  lastCol = std::min(lastCol, platform::kCols - 1);
  if (col > lastCol || text.empty()) return;
  text = text.substr(0, static_cast<size_t>(lastCol - col + 1));
  // A character in the window's last column would move the cursor on and, on the
  // bottom row, scroll the screen: that one goes straight into text memory.
  std::string_view tail;
  if (col + static_cast<int>(text.size()) - 1 == platform::kCols - 1) {
    tail = text.substr(text.size() - 1);
    text.remove_suffix(1);
  }
  WholeScreenWindow();
  CrtWriteAt(row, col, text, attr);
  if (!tail.empty())
    platform::PutCell(row, platform::kCols - 1, static_cast<uint8_t>(tail[0]), attr);
}

void WriteBlock(int row, int col, std::string_view text, uint8_t attr) {
  if (!OnScreen(row, col)) return;
  platform::Window(col + 1, row + 1, platform::kCols, platform::kRows);
  platform::TextAttr(attr);
  platform::CrtWrite(text);
  WholeScreenWindow();
}

std::string PressEnterHint() {
  return std::string(32, ' ') + std::string("Нажмите  ~Enter~"_866) + std::string(34, ' ');
}

std::string TaskPrefixFor(int16_t number) {
  std::string p = std::to_string(number) + ". ";
  if (p.size() > 10) p.resize(10);
  return p;
}

}  // namespace choosing
