// The lessons of a class of the sample course as its menus reach them: the
// way down the menus (which line in each) and the keys a pupil types for it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "tools/course_source.h"

namespace course_menus {

struct Target {
  std::vector<int> path;  // 0-based selectable line in each menu on the way
  std::string lesson;     // the lesson's name
  std::string menuText;   // what the menu line says, for messages
};

inline void Walk(const std::map<int, std::vector<lessonc::MenuLineParts>>& menus, int m,
                 std::vector<int>& path, std::vector<Target>& out) {
  const auto& lines = menus.at(m);
  int selectable = -1;
  bool below = false;
  for (const auto& p : lines) {
    if (p.text == "$") {
      below = true;
      continue;
    }
    if (!below) continue;
    ++selectable;
    path.push_back(selectable);
    if (!p.value.empty() && p.value[0] == '[') {
      Walk(menus, std::stoi(p.value.substr(2, p.value.find(']') - 2)), path, out);
    } else if (!p.value.empty() && p.value[0] == '{') {
      // The value proper is cut to five characters; the name is in the full line.
      out.push_back({path, p.menuNumber, platform::Cp866ToUtf8(p.text)});
    }
    path.pop_back();
  }
}

// Every lesson the menu source names, in menu order; false when it cannot be read.
inline bool LessonsOfMenu(const std::string& menuPath, std::vector<Target>& targets) {
  lessonc::SourceFile menu;
  lessonc::Diagnostics diag;
  if (!lessonc::ReadSource(menuPath, menu, diag)) return false;
  std::map<int, std::vector<lessonc::MenuLineParts>> menus;
  int current = -1;
  const auto parts = lessonc::SplitMenu(menu);
  for (size_t i = 0; i < parts.size(); ++i) {
    lessonc::MenuLineParts p = parts[i];
    if (p.kind == lessonc::MenuLineParts::Kind::Header) current = std::stoi(p.menuNumber);
    if (p.kind != lessonc::MenuLineParts::Kind::Line) continue;
    // Keep the lesson name of a {name} value where the walk finds it.
    const std::string& line = menu.lines[i].text;
    if (p.hasDot && line.compare(p.valueStart, 1, "{") == 0)
      p.menuNumber = line.substr(p.valueStart + 1, line.find('}', p.valueStart) - p.valueStart - 1);
    menus[current].push_back(p);
  }
  std::vector<int> path;
  Walk(menus, 0, path, targets);
  return true;
}

// The keys from the title screen to the lesson open: the name "Петя Иванов"
// (the tutor shows "Петя"), the class, the menus.
inline std::string KeysToLesson(int cls, const Target& t) {
  std::string keys = "wait:500 Space\nShift+\"и\" \"ванов\" Enter\nShift+\"п\" \"етя\" Enter\n";
  for (int i = 5; i < cls; ++i) keys += "Right\n";
  keys += "Enter\n";
  for (int step : t.path) {
    for (int i = 0; i < step; ++i) keys += "Down\n";
    keys += "Enter\n";
  }
  return keys;
}

}  // namespace course_menus
