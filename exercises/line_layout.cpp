#include "exercises/line_layout.h"

#include "platform/textmode.h"
#include "rules/task_rules.h"

using task_rules::kMaxText;

std::string JustifyLine(std::string_view text, int width) {
  std::string s(text.substr(0, kMaxText));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (width > kMaxText) width = kMaxText;
  if (s.find(' ') == std::string::npos || static_cast<int>(s.size()) >= width) return s;
  // Trailing blanks are gone, so every blank is followed by a non-blank and each
  // pass inserts at least one blank: the loop ends when the width is reached.
  for (;;) {
    size_t i = 0;  // 0-based here
    while (i + 1 < s.size()) {
      while (i < s.size() && s[i] != ' ') ++i;
      if (static_cast<int>(s.size()) == width) return s;
      if (i + 1 < s.size()) s.insert(i, 1, ' ');
      while (i < s.size() && s[i] == ' ') ++i;
    }
    if (static_cast<int>(s.size()) >= width) return s;
  }
}

std::string CenterLine(std::string_view text, int width) {
  const int len = static_cast<int>(text.size());
  std::string s;
  if (width - len > 0) s.assign(static_cast<size_t>((width - len) / 2), ' ');
  s.append(text);
  if (s.size() > kMaxText) s.resize(kMaxText);
  return s;
}

void MorphLine(int16_t column, int16_t row, std::string_view text) {
  if (row < 0 || row >= platform::kRows || column < 0 || column >= platform::kCols) return;
  // Cells past the row's end do not exist; the text is laid out within the row.
  const int len = static_cast<int>(text.size());
  const int lastCol = platform::kCols - 1;
  for (int d = 0; d < len; ++d) {
    const int c = column + d;
    if (c > lastCol) break;
    if (platform::CellChar(row, c) == static_cast<uint8_t>(text[static_cast<size_t>(d)])) continue;
    // Shift cells c .. column+len-1 one to the right; the cell after them is lost.
    int end = column + len - 1;
    if (end > lastCol - 1) end = lastCol - 1;
    for (int k = end; k >= c; --k) {
      platform::CellChar(row, k + 1) = platform::CellChar(row, k);
      platform::CellAttr(row, k + 1) = platform::CellAttr(row, k);
    }
    platform::CellChar(row, c) = ' ';
  }
}
