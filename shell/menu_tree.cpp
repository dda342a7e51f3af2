// The menu tree: parsed from the text of the menu file's section, shown as nested
// pop-up boxes, each submenu three columns right of and three rows below its parent.
#include "shell/menu_tree.h"

#include <algorithm>
#include <vector>

#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "lessondata/section_loader.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/dosmem.h"
#include "platform/places.h"
#include "platform/program.h"
#include "platform/textmode.h"
#include "screen/toolkit.h"
#include "shell/lesson_state.h"

using namespace platform::literals;

namespace {

MenuTree menuTree;

constexpr uint8_t kSkipGlyph = 11;  // lines starting with it are shown but never highlighted
constexpr size_t kMaxLineText = 100;
constexpr int kLowestBoxBottom = 24;

void Bell() {
  platform::CrtWrite('\a');
}

bool IsHeader(const std::string& line) {
  return line.size() >= 3 && line[0] == '[' &&
         (line[1] == 'M' || static_cast<uint8_t>(line[1]) == 0x8C);
}

// The number inside "[M...]": from the third character up to the first "]".
std::string BracketNumber(std::string_view text) {
  const size_t close = text.find(']');
  if (close == std::string_view::npos || close < 2) return {};
  return std::string(text.substr(2, close - 2));
}

int32_t ParseValue(std::string_view value) {
  int32_t n = 0;
  if (!value.empty() && value[0] == '[') {
    if (!ParseNumber(BracketNumber(value).substr(0, 5), n)) {
      Bell();
      Bell();
      n = 0;
    }
    return n;
  }
  if (value.empty()) return kLessonBase;
  // A negative offset would read as a submenu number; it is as wrong as garbage.
  if (!ParseNumber(value, n) || n < 0) {
    Bell();
    n = 0;
  }
  return n + kLessonBase;
}

void ClearMenu(Menu& m) {
  for (MenuLine& line : m.lines) line.text.clear();
  m.count = 0;
  m.separator = 0;
  m.defined = false;
}

// Stores one menu line, or refuses it with a bell when it does not fit the model.
void AddLine(Menu* menu, const std::string& line) {
  const size_t dot = line.find('.');
  std::string text, value;
  if (dot == std::string::npos) {
    value = line.substr(0, 5);
  } else {
    text = line.substr(0, std::min(dot, kMaxLineText));
    value = line.substr(dot + 1, 10).substr(0, 5);
  }
  if (!menu) return;  // the lines of a menu whose number is out of range
  if (menu->count >= kMenuLines || (text == "$" && menu->separator != 0)) {
    Bell();
    return;
  }
  const int32_t v = ParseValue(value);
  MenuLine& slot = menu->lines[++menu->count];
  slot.text = text;
  slot.value = v;
  if (text == "$") menu->separator = menu->count;
  // Menu texts are charged to the heap for the time of one walk.
  AllocOrDie(static_cast<uint32_t>(text.size() + 1));
}

// How many of the menu's lines fit on the screen when its box starts at row y.
int VisibleLines(const Menu& m, int y) {
  return std::max(0, std::min<int>(m.count, kLowestBoxBottom - 2 - y));
}

// A menu can be shown when at least one selectable line fits and its box starts
// on the screen; otherwise the pupil hears a bell and stays where he is.
bool CanShow(int menu, int x, int y) {
  if (menu < 0 || menu >= kMenuCount) return false;
  const Menu& m = menuTree.menus[menu];
  return m.defined && x + 5 <= platform::kCols - 1 && y >= 0 &&
         VisibleLines(m, y) >= m.separator + 1;
}

// The drawing of one box, clipped to the screen.
struct BoxFrame {
  int left, top, right, bottom;  // the box as drawn
  bool Inside(int row, int col) const {
    return row > top && row < bottom && col > left && col < right;
  }
};

void PutChar(const BoxFrame& b, int row, int col, uint8_t ch) {
  if (b.Inside(row, col)) platform::CellChar(row, col) = ch;
}

void PutAttr(const BoxFrame& b, int row, int col, uint8_t attr) {
  if (b.Inside(row, col)) platform::CellAttr(row, col) = attr;
}

void PaintBar(const BoxFrame& b, int row, int x, int w, uint8_t attr) {
  for (int c = x + 2; c <= x + w + 3; ++c) PutAttr(b, row, c, attr);
}

}  // namespace

MenuTree& Menus() {
  return menuTree;
}

void ResetMenuValues() {
  for (Menu& m : menuTree.menus)
    for (int j = 1; j <= 20; ++j) m.lines[j].value = kNoValue;
}

bool ParseNumber(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= text.size()) return false;
  int64_t n = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return false;
    n = n * base + d;
    if (n > INT32_MAX) return false;
  }
  value = static_cast<int32_t>(negative ? -n : n);
  return true;
}

int16_t MenuWidth(const Menu& menu) {
  size_t w = 0;
  for (int j = 1; j <= menu.count; ++j) w = std::max(w, menu.lines[j].text.size());
  return static_cast<int16_t>(w);
}

void BuildMenuTree() {
  for (Menu& m : menuTree.menus) ClearMenu(m);
  std::string line;
  while (true) {
    bool header = false;
    while (!AtScriptEnd()) {
      ReadScriptLine(line);
      if (IsHeader(line)) {
        header = true;
        break;
      }
    }
    // A header on the script's last line opens nothing.
    if (!header || AtScriptEnd()) break;

    int32_t number = 0;
    if (!ParseNumber(BracketNumber(line).substr(0, 5), number)) {
      Bell();
      number = 0;
    }
    Menu* menu = nullptr;
    if (number >= 0 && number < kMenuCount) {
      menu = &menuTree.menus[number];
      ClearMenu(*menu);  // a menu defined twice keeps its last definition
      menu->defined = true;
    } else {
      Bell();  // no such menu: its lines are read and dropped
    }
    do {
      ReadScriptLine(line);
      if (!line.empty() && line[0] == '#') break;
      AddLine(menu, line);
    } while (!AtScriptEnd());
    if (AtScriptEnd()) break;
  }
}

platform::HeapScope LoadMenuTree() {
  platform::HeapScope texts;
  const std::string& name = Lesson().menuFileName;
  if (!LoadSection(name, 0)) {
    platform::TextAttr(0x07);
    platform::ClrScr();
    platform::CrtWrite('\a');
    platform::CrtWrite("Нету "_866);
    platform::CrtWrite(name);
    platform::CrtWrite("!");
    platform::HaltWithReason(1, "no menu file " + name + ": looked for " +
                                    platform::DataFilePlaces(name) +
                                    "; name the course folder with --data DIR or TUTOR_DATA");
  }
  BuildMenuTree();
  ReleaseSection();
  return texts;
}

void ResetMenuTree() {
  menuTree = MenuTree{};
}

void FreeMenuTexts(platform::HeapScope texts) {
  for (Menu& m : menuTree.menus)
    for (MenuLine& line : m.lines) line.text.clear();
  texts.End();
}

bool MenuPopup(int16_t menu, int16_t x, int16_t y, int16_t& cursor) {
  if (!CanShow(menu, x, y)) {
    Bell();
    return false;
  }
  const Menu& m = menuTree.menus[menu];
  const int n = VisibleLines(m, y);
  const int w = MenuWidth(m);
  const int s = m.separator;

  // A box that would leave the screen is cut at its edge.
  const BoxFrame box{std::max<int>(x, 0), y, std::min<int>(x + w + 5, platform::kCols - 1),
                     y + n + 2};
  OpenBox(static_cast<int16_t>(box.left), static_cast<int16_t>(box.top),
          static_cast<int16_t>(box.right), static_cast<int16_t>(box.bottom), 4);
  for (int j = 1; j <= n; ++j) {
    const int row = y + j + (j > s ? 1 : 0);
    if (j == s) continue;
    const std::string& text = m.lines[j].text;
    for (size_t i = 0; i < text.size(); ++i) {
      const int col = x + 3 + static_cast<int>(i);
      if (box.Inside(row, col))
        platform::PutCell(row, col, static_cast<uint8_t>(text[i]), kBoxAttr);
    }
  }
  if (s > 0) {
    const int row = y + s;
    if (x >= 0) platform::CellChar(row, x) = kDividerLeft;
    PutChar(box, row, x + 1, kDividerLine);
    PutChar(box, row, x + 2, kDividerLine);
    if (box.right >= 0) platform::CellChar(row, box.right) = kDividerRight;
    // The last title line becomes a band with its shadow to the right and along
    // the divider, inside the box; with no title line this lands on the top edge,
    // as it always has.
    DrawTitleBand(row - 1, 1, x + 2, x + w + 3, kShadowOnDivider, box.left + 1, box.right - 1);
  }

  const int first = s + 2;
  const int last = n + 1;
  int c = cursor;
  if (c < first) c = first;
  if (c > last) c = last;

  auto skipped = [&](int row) {
    const std::string& t = m.lines[row - 1].text;
    return !t.empty() && static_cast<uint8_t>(t[0]) == kSkipGlyph;
  };
  auto move = [&](int step) {
    const int from = c;
    // Bounded: a menu whose every line is skipped leaves the bar where it was.
    for (int tries = 0; tries <= last - first; ++tries) {
      c += step;
      if (c < first) c = last;
      if (c > last) c = first;
      if (!skipped(c)) return;
    }
    c = from;
  };

  uint16_t key;
  while (true) {
    PaintBar(box, y + c, x, w, kBarAttr);
    key = ReadKeyCode();
    PaintBar(box, y + c, x, w, kBoxAttr);
    if (key == kKeyUp)
      move(-1);
    else if (key == kKeyDown)
      move(+1);
    else if (key == kKeyRight && m.lines[c - 1].value < kLessonBase)
      key = kKeyEnter;
    else if (key == kKeyLeft && menu != 0)
      key = kKeyEsc;
    if (key == kKeyEnter || key == kKeyEsc) break;
  }
  cursor = static_cast<int16_t>(c);
  return key == kKeyEnter;
}

std::string MenuTitle(const Menu& menu) {
  std::string title;
  for (int j = 1; j < menu.separator && j <= menu.count; ++j) {
    const std::string& text = menu.lines[j].text;
    const size_t from = text.find_first_not_of(' ');
    if (from == std::string::npos) continue;
    if (!title.empty()) title += ' ';
    title += text.substr(from, text.find_last_not_of(' ') - from + 1);
  }
  return title;
}

int32_t WalkMenuTree() {
  static constexpr std::string_view kHint =
      "              ~\x18 \x19~  -  Выбоp стpоки             ~Enter~ - Ввод стpоки              "_866;
  ShowHintLine(24, kHint);
  platform::Window(1, 1, 80, 25);
  int16_t x = static_cast<int16_t>((80 - MenuWidth(menuTree.menus[0])) / 2 - 1);
  int16_t y = 2;
  int16_t m = 0;
  std::vector<int16_t> path;

  auto open = [&](int16_t menu) {
    path.push_back(menu);
    SaveScreen();
    platform::TextAttr(kBoxAttr);
  };

  open(0);
  int32_t result = kBackValue;
  while (true) {
    int16_t& cursor = Lesson().menuCursor[m];
    if (!MenuPopup(m, x, y, cursor)) {
      if (path.size() > 1) {
        RestoreScreen();
        path.pop_back();
        x -= 3;
        y -= 3;
        m = path.back();
        continue;
      }
      result = kBackValue;
      break;
    }
    const int32_t v = menuTree.menus[m].lines[cursor - 1].value;
    if (v >= kLessonBase) {
      result = v - kLessonBase;
      break;
    }
    // A line leading to a menu that is not there (or one level too deep) only bells.
    if (static_cast<int>(path.size()) >= kMaxOpenMenus || !CanShow(v, x + 3, y + 3)) {
      Bell();
      continue;
    }
    x += 3;
    y += 3;
    m = static_cast<int16_t>(v);
    open(m);
  }
  for (size_t i = 0; i < path.size(); ++i) RestoreScreen();
  Lesson().menuPath.clear();
  for (int16_t menu : path) {
    std::string title = MenuTitle(menuTree.menus[menu]);
    if (!title.empty()) Lesson().menuPath.push_back(std::move(title));
  }
  return result;
}
