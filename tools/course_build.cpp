#include "tools/course_build.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "lessondata/script_reader.h"
#include "platform/cp866.h"
#include "tools/sections.h"

namespace lessonc {

namespace {

// A menu value holds at most five characters, so offsets run up to 99999.
constexpr uint32_t kMaxMenuOffset = 99999;

std::string Shown(const std::string& cp866) {
  return platform::Cp866ToUtf8(cp866);
}

// Values the tutor would greet with a bell and read as 0.
void CheckMenuValues(const SourceFile& menu, const std::vector<MenuLineParts>& parts,
                     Diagnostics& diag) {
  for (size_t i = 0; i < parts.size(); ++i) {
    const MenuLineParts& p = parts[i];
    const int number = menu.lines[i].number;
    int32_t v = 0;
    if (p.kind == MenuLineParts::Kind::Header) {
      if (!ParseMenuNumber(p.menuNumber, v) || v < 0 || v > 29)
        diag.Error(menu.path, number, "menu number \"" + Shown(p.menuNumber) + "\" is not 0 to 29");
      continue;
    }
    if (p.kind != MenuLineParts::Kind::Line) continue;
    if (!p.hasDot) {
      diag.Error(menu.path, number,
                 "menu line without \".\": end the text with \".\" and put the value after it");
      continue;
    }
    // A "{" left over is a lesson reference already reported.
    if (!p.value.empty() && p.value[0] == '{') continue;
    if (!p.value.empty() && p.value[0] == '[') {
      if (!ParseMenuNumber(MenuReferenceNumber(p.value), v) || v < 0 || v > 29)
        diag.Error(menu.path, number,
                   "submenu reference \"" + Shown(p.value) + "\" is not [M0] to [M29]");
      continue;
    }
    if (!p.value.empty() && !ParseMenuNumber(p.value, v))
      diag.Error(menu.path, number,
                 "value \"" + Shown(p.value) +
                     "\" after the first \".\" is not a number, a lesson "
                     "reference {name} or a submenu [Mn]");
  }
}

}  // namespace

std::string LessonName(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}

std::vector<std::string> ExpandLessonPaths(const std::vector<std::string>& paths,
                                           Diagnostics& diag) {
  std::vector<std::string> files;
  for (const std::string& p : paths) {
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
      std::vector<std::string> found;
      for (const auto& e : std::filesystem::directory_iterator(p, ec))
        if (e.is_regular_file() && e.path().extension() == ".les")
          found.push_back(e.path().string());
      std::sort(found.begin(), found.end());
      if (found.empty()) diag.Warning(p, 0, "no *.les lesson files in this folder");
      files.insert(files.end(), found.begin(), found.end());
    } else {
      files.push_back(p);
    }
  }
  return files;
}

bool BuildClass(const std::string& menuPath, const std::vector<std::string>& lessonPaths,
                BuiltClass& out, Diagnostics& diag) {
  out = BuiltClass{};
  std::map<std::string, size_t> byName;
  for (const std::string& path : lessonPaths) {
    SourceFile src;
    if (!ReadSource(path, src, diag)) continue;
    const std::string name = LessonName(path);
    if (byName.count(name)) {
      diag.Error(path, 0, "a second lesson named \"" + name + "\"");
      continue;
    }
    const std::string script = ScriptBytes(src);
    if (script.size() > static_cast<size_t>(kMaxScriptLength)) {
      diag.Error(path, 0,
                 "the lesson is " + std::to_string(script.size()) +
                     " bytes long; the tutor reads at most " + std::to_string(kMaxScriptLength));
      continue;
    }
    const std::vector<uint8_t> section = MakeSection(script);
    byName[name] = out.lessons.size();
    out.lessons.push_back(BuiltLesson{name, path, static_cast<uint32_t>(out.lessonFile.size()),
                                      static_cast<uint32_t>(script.size())});
    out.lessonFile.insert(out.lessonFile.end(), section.begin(), section.end());
  }

  SourceFile menu;
  if (!ReadSource(menuPath, menu, diag)) return false;
  std::vector<bool> used(out.lessons.size(), false);
  const std::vector<LessonRef> refs = FindLessonRefs(menu, diag);
  // Replace from the right so that earlier positions on a line stay valid.
  for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
    SourceLine& line = menu.lines[it->lineIndex];
    const auto found = byName.find(it->name);
    if (found == byName.end()) {
      diag.Error(menu.path, line.number, "no lesson named \"" + it->name + "\"");
      continue;
    }
    used[found->second] = true;
    const uint32_t offset = out.lessons[found->second].offset;
    if (offset > kMaxMenuOffset) {
      diag.Error(menu.path, line.number,
                 "lesson \"" + it->name + "\" starts at byte " + std::to_string(offset) +
                     " of the lesson file; a menu value holds at most 99999");
      continue;
    }
    line.text.replace(it->begin, it->end - it->begin, std::to_string(offset));
  }
  for (size_t i = 0; i < used.size(); ++i)
    if (!used[i])
      diag.Warning(out.lessons[i].path, 0, "lesson \"" + out.lessons[i].name + "\" is on no menu");

  CheckMenuValues(menu, SplitMenu(menu), diag);
  out.menuScript = ScriptBytes(menu);
  if (out.menuScript.size() > static_cast<size_t>(kMaxScriptLength))
    diag.Error(menu.path, 0,
               "the menu is longer than " + std::to_string(kMaxScriptLength) + " bytes");
  if (!diag.Ok()) return false;
  out.menuFile = MakeSection(out.menuScript);
  return true;
}

}  // namespace lessonc
