// The check of menu sources: every path through the menu tree is walked the way
// the tutor opens its boxes.
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "tools/check.h"
#include "tools/check_text.h"

namespace lessonc {

namespace {

constexpr int kMaxMenuOffset = 99999;

// A box over columns left..right and rows top..bottom on the 80×25 screen.
bool Fits(int left, int right, int top, int bottom) {
  return left >= 0 && right <= 79 && top >= 0 && bottom <= 24;
}

struct MenuDef {
  int header = 0;  // source line of the header
  int number = -1;
  std::vector<size_t> lines;  // indexes into the source
  bool ended = false;
  int separator = 0;  // 1-based position of the "$" line
  std::vector<int> submenus;
  int width = 0;
};

}  // namespace

void CheckMenu(const SourceFile& menu, const std::vector<std::string>& lessonNames,
               const std::vector<uint32_t>& lessonOffsets, CheckReport& report) {
  auto err = [&](int line, std::string en, std::string ru) {
    report.Add(menu.path, line, std::move(en), std::move(ru));
  };
  const std::vector<MenuLineParts> parts = SplitMenu(menu);
  std::map<int, MenuDef> menus;
  MenuDef* cur = nullptr;
  std::set<int> offsets(lessonOffsets.begin(), lessonOffsets.end());

  for (size_t i = 0; i < parts.size(); ++i) {
    const MenuLineParts& p = parts[i];
    const SourceLine& src = menu.lines[i];
    if (p.kind == MenuLineParts::Kind::Header) {
      int32_t v = 0;
      cur = nullptr;
      if (!ParseMenuNumber(p.menuNumber, v) || v < 0 || v > 29) {
        err(src.number, "the menu number \"" + U(p.menuNumber) + "\" is not 0 to 29",
            "номер меню «" + U(p.menuNumber) + "» — не число от 0 до 29");
        v = -1;
      } else if (menus.count(v)) {
        err(src.number,
            "menu " + N(v) + " is defined a second time (first on line " + N(menus[v].header) + ")",
            "меню " + N(v) + " описано второй раз (первый — в строке " + N(menus[v].header) + ")");
        v = -1;
      }
      static MenuDef scratch;
      scratch = MenuDef{};
      cur = v >= 0 ? &menus[v] : &scratch;
      cur->header = src.number;
      cur->number = v;
      continue;
    }
    if (p.kind == MenuLineParts::Kind::End) {
      if (cur) cur->ended = true;
      cur = nullptr;
      continue;
    }
    if (p.kind != MenuLineParts::Kind::Line || !cur) continue;
    cur->lines.push_back(i);
    const int pos = static_cast<int>(cur->lines.size());
    if (pos == 25)
      err(src.number, "more than 24 lines in one menu", "больше 24 строк в одном меню");
    if (!p.hasDot) {
      err(src.number,
          src.text == "$" ? "write the separator line as \"$.\""
                          : "a menu line needs \".\" between its text and its value",
          src.text == "$" ? "строку-разделитель пишите как «$.»"
                          : "в строке меню нужна «.» между текстом и значением");
      continue;
    }
    if (src.text.find('.') > 100)
      err(src.number, "the menu text is longer than 100 characters",
          "текст строки меню длиннее 100 символов");
    cur->width = std::max(cur->width, static_cast<int>(p.text.size()));
    if (p.text == "$") {
      if (cur->separator)
        err(src.number, "a second \"$.\" line in this menu", "вторая строка «$.» в этом меню");
      else
        cur->separator = pos;
      continue;
    }
    const bool selectable = cur->separator != 0;
    const std::string after = src.text.substr(p.valueStart);
    int32_t v = 0;
    if (StartsWith(after, '{')) {
      const size_t close = after.find('}');
      const std::string name =
          close == std::string::npos ? std::string() : after.substr(1, close - 1);
      if (close == std::string::npos ||
          after.find_first_not_of(' ', close + 1) != std::string::npos) {
        err(src.number, "a lesson is named as {name} with nothing after it",
            "урок указывается как {имя}, и после него ничего нет");
        continue;
      }
      const auto it = std::find(lessonNames.begin(), lessonNames.end(), name);
      if (it == lessonNames.end()) {
        err(src.number, "no lesson named \"" + U(name) + "\"",
            "нет урока с именем «" + U(name) + "»");
        continue;
      }
      const size_t k = static_cast<size_t>(it - lessonNames.begin());
      if (k < lessonOffsets.size() && lessonOffsets[k] > static_cast<uint32_t>(kMaxMenuOffset))
        err(src.number,
            "lesson \"" + U(name) + "\" starts at byte " + N(lessonOffsets[k]) +
                " of the lesson file; a menu value holds at most 99999",
            "урок «" + U(name) + "» начинается с байта " + N(lessonOffsets[k]) +
                " файла уроков; значение в меню не больше 99999");
      continue;
    }
    if (StartsWith(p.value, '[')) {
      if (!ParseMenuNumber(MenuReferenceNumber(p.value), v) || v < 0 || v > 29) {
        err(src.number, "the submenu reference \"" + U(p.value) + "\" is not [M0] to [M29]",
            "ссылка на подменю «" + U(p.value) + "» — не [M0]…[M29]");
        continue;
      }
      if (selectable) cur->submenus.push_back(v);
      continue;
    }
    if (p.value.empty()) {
      if (selectable && !StartsWith(src.text, '\x0B'))
        err(src.number, "the line leads nowhere: put {lesson} or [Mn] after the \".\"",
            "строка никуда не ведёт: после «.» укажите {урок} или [Mn]");
      continue;
    }
    if (!ParseMenuNumber(p.value, v) || v < 0) {
      err(src.number,
          "\"" + U(after) +
              "\" after the first \".\" is no {lesson}, [Mn] or offset (a menu text cannot hold "
              "\".\")",
          "«" + U(after) +
              "» после первой «.» — не {урок}, не [Mn] и не смещение (в тексте меню не может быть "
              "«.»)");
      continue;
    }
    if (selectable && !offsets.empty() && !offsets.count(v))
      err(src.number, "no lesson starts at byte " + N(v) + " of the lesson file",
          "ни один урок не начинается с байта " + N(v) + " файла уроков");
  }

  for (auto& [num, m] : menus) {
    if (!m.ended)
      err(m.header, "no \"#\" line ends menu " + N(num),
          "нет строки «#», которая закрывает меню " + N(num));
    if (m.separator == 0) {
      err(m.header, "menu " + N(num) + " has no \"$.\" line between its title and its choices",
          "в меню " + N(num) + " нет строки «$.» между заголовком и пунктами");
      continue;
    }
    if (m.separator == 1)
      err(m.header, "menu " + N(num) + " needs a title line above \"$.\"",
          "меню " + N(num) + " нужна строка заголовка над «$.»");
    bool any = false;
    for (size_t k = static_cast<size_t>(m.separator); k < m.lines.size(); ++k)
      if (!StartsWith(menu.lines[m.lines[k]].text, '\x0B')) any = true;
    if (!any)
      err(m.header, "menu " + N(num) + " has nothing to choose below \"$.\"",
          "в меню " + N(num) + " нечего выбрать под «$.»");
    for (size_t k = static_cast<size_t>(m.separator); k < m.lines.size(); ++k) {
      const MenuLineParts& p = parts[m.lines[k]];
      if (!StartsWith(p.value, '[')) continue;
      int32_t v = 0;
      if (ParseMenuNumber(MenuReferenceNumber(p.value), v) && v >= 0 && v <= 29 && !menus.count(v))
        err(menu.lines[m.lines[k]].number, "menu " + N(v) + " is not defined",
            "меню " + N(v) + " не описано");
    }
  }
  if (!menus.count(0)) {
    err(0, "there is no menu [M0], the menu the tutor opens first",
        "нет меню [M0], с которого программа начинает");
    return;
  }

  // Walk every path from the root: each submenu opens 3 columns right of and 3
  // rows below its parent, and every open menu holds one saved screen.
  std::set<std::pair<int, int>> reported;
  std::vector<int> path;
  std::function<void(int, int, int)> walk = [&](int m, int x, int y) {
    const MenuDef& d = menus[m];
    path.push_back(m);
    const int n = static_cast<int>(d.lines.size());
    if (!Fits(x, x + d.width + 5, y, y + n + 2) && reported.insert({m, 0}).second)
      err(d.header,
          "the box of menu " + N(m) + " does not fit on the screen when it opens at column " +
              N(x) + ", row " + N(y) + " (" + N(d.width + 6) + " columns, " + N(n + 3) + " rows)",
          "рамка меню " + N(m) + " не помещается на экране, когда открывается в столбце " + N(x) +
              ", строке " + N(y) + " (" + N(d.width + 6) + " столбцов, " + N(n + 3) + " строк)");
    if (path.size() > 11 && reported.insert({m, 1}).second)
      err(d.header,
          "menu " + N(m) + " is nested " + N(path.size()) +
              " deep; at most 11 menus can be open at once",
          "меню " + N(m) + " вложено на глубину " + N(path.size()) +
              "; одновременно открыто не более 11 меню");
    for (int sub : d.submenus) {
      if (!menus.count(sub) || menus[sub].separator == 0 || path.size() > 11) continue;
      if (std::find(path.begin(), path.end(), sub) != path.end()) {
        if (reported.insert({sub, 2}).second)
          err(d.header,
              "menu " + N(m) + " leads back to menu " + N(sub) +
                  ", which is already open on the way",
              "меню " + N(m) + " ведёт обратно в меню " + N(sub) +
                  ", которое уже открыто на этом пути");
        continue;
      }
      walk(sub, x + 3, y + 3);
    }
    path.pop_back();
  };
  if (menus[0].separator != 0) walk(0, (80 - menus[0].width) / 2 - 1, 2);
}

}  // namespace lessonc
