#include "tools/authoring.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/cp866.h"
#include "tools/course_build.h"
#include "tools/course_source.h"
#include "tools/sections.h"

namespace fs = std::filesystem;

namespace lessonc {

namespace {

// The script as lines, the way build writes them: every line ends with CR LF.
// Says false when the bytes cannot come from such lines.
bool SplitScript(const std::string& script, std::vector<std::string>& lines) {
  lines.clear();
  bool exact = true;
  size_t start = 0;
  while (start < script.size()) {
    const size_t crlf = script.find("\r\n", start);
    const size_t stop = crlf == std::string::npos ? script.size() : crlf;
    std::string line = script.substr(start, stop - start);
    if (crlf == std::string::npos) exact = false;
    // A source line cannot hold a line feed, nor end with a carriage return.
    if (line.find('\n') != std::string::npos || (!line.empty() && line.back() == '\r'))
      exact = false;
    lines.push_back(std::move(line));
    start = crlf == std::string::npos ? script.size() : crlf + 2;
  }
  return exact;
}

std::string ToSource(const std::vector<std::string>& lines, bool& exact) {
  std::string out;
  for (const std::string& l : lines) {
    const std::string u = platform::Cp866ToUtf8(l);
    std::string back;
    if (!platform::Utf8ToCp866(u, back) || back != l) exact = false;
    out += u;
    out += '\n';
  }
  return out;
}

std::string Decoded(const std::vector<uint8_t>& file, size_t offset, bool& ok, std::string& error) {
  std::vector<uint8_t> out;
  ok = DecodeSectionAt(file, offset, out, error);
  return std::string(out.begin(), out.end());
}

bool WriteText(const fs::path& path, const std::string& text, std::string& error) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  return CreateWholeFile(path.string(), bytes, error);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "lessonc: %s\n", message.c_str());
  return 1;
}

}  // namespace

bool UnpackClass(const std::vector<uint8_t>& menuFile, const std::vector<uint8_t>& lessonFile,
                 UnpackedClass& out, std::string& error) {
  out = UnpackedClass{};
  if (menuFile.size() < 4) {
    error = "the menu file is too short to hold a section";
    return false;
  }
  bool ok = false;
  const std::string menuScript = Decoded(menuFile, 0, ok, error);
  if (!ok) {
    error = "menu file: " + error;
    return false;
  }
  std::vector<std::string> menuLines;
  bool menuExact = SplitScript(menuScript, menuLines);
  SourceFile menu;
  for (size_t i = 0; i < menuLines.size(); ++i)
    menu.lines.push_back({static_cast<int>(i + 1), menuLines[i]});
  const std::vector<MenuLineParts> parts = SplitMenu(menu);
  if (std::none_of(parts.begin(), parts.end(),
                   [](const MenuLineParts& p) { return p.kind == MenuLineParts::Kind::Header; })) {
    error = "no menu header [Mn] in the menu file: it is not a menu file of the tutor";
    return false;
  }
  if (MakeSection(menuScript) != menuFile)
    out.warnings.push_back(
        "the menu file is not exactly as lessonc writes it; a build gives another file");

  // Sections lie back to back; the encoder is deterministic, so each one's size
  // is the size of encoding its text again.
  std::map<uint32_t, std::string> scripts;
  size_t at = 0;
  while (at < lessonFile.size()) {
    std::string why;
    const std::string script = Decoded(lessonFile, at, ok, why);
    const std::vector<uint8_t> again = MakeSection(script);
    if (!ok || at + again.size() > lessonFile.size() ||
        !std::equal(again.begin(), again.end(), lessonFile.begin() + static_cast<long>(at))) {
      out.warnings.push_back("from byte " + std::to_string(at) +
                             " on, the lesson file is not as lessonc writes it; only sections "
                             "named by the menu are taken");
      break;
    }
    scripts[static_cast<uint32_t>(at)] = script;
    at += again.size();
  }
  const bool chainComplete = at == lessonFile.size();

  // Lesson lines of the menu name sections by decimal offset.
  struct Ref {
    size_t line, begin, end;
    uint32_t offset;
  };
  std::vector<Ref> refs;
  for (size_t i = 0; i < parts.size(); ++i) {
    const MenuLineParts& p = parts[i];
    if (p.kind != MenuLineParts::Kind::Line || !p.hasDot) continue;
    const std::string& line = menuLines[i];
    const size_t b = p.valueStart;
    size_t e = b;
    while (e < line.size() && line[e] >= '0' && line[e] <= '9') ++e;
    if (e == b || e - b > 5 || line.find_first_not_of(' ', e) != std::string::npos) continue;
    const std::string digits = line.substr(b, e - b);
    const uint32_t offset = static_cast<uint32_t>(std::stoul(digits));
    if (std::to_string(offset) != digits) continue;  // leading zeros: keep the number as written
    if (!scripts.count(offset)) {
      if (chainComplete || offset >= lessonFile.size()) continue;
      std::string why;
      const std::string script = Decoded(lessonFile, offset, ok, why);
      if (!ok) {
        // A menu that names a section of gigabytes: stop rather than write them.
        error = "lesson file: " + why + " (named by menu line " + std::to_string(i + 1) + ")";
        return false;
      }
      scripts[offset] = script;
      menuExact = false;
    }
    refs.push_back({i, b, e, offset});
  }

  const int width = std::max<int>(2, static_cast<int>(std::to_string(scripts.size()).size()));
  std::map<uint32_t, std::string> names;
  int index = 0;
  for (const auto& [offset, script] : scripts) {
    std::string number = std::to_string(++index);
    number.insert(0, static_cast<size_t>(width) - number.size(), '0');
    UnpackedClass::Lesson lesson;
    lesson.name = "lesson-" + number;
    lesson.offset = offset;
    std::vector<std::string> lines;
    bool exact = SplitScript(script, lines);
    lesson.source = ToSource(lines, exact);
    if (!exact)
      out.warnings.push_back(
          lesson.name + " (byte " + std::to_string(offset) +
          "): the text has line ends a source cannot hold; a build gives other bytes");
    names[offset] = lesson.name;
    out.lessons.push_back(std::move(lesson));
  }
  for (auto it = refs.rbegin(); it != refs.rend(); ++it)
    menuLines[it->line].replace(it->begin, it->end - it->begin, "{" + names[it->offset] + "}");
  out.menuSource = ToSource(menuLines, menuExact);
  if (!menuExact)
    out.warnings.push_back(
        "the menu text has line ends a source cannot hold; a build gives other bytes");
  return true;
}

bool SortSourcePaths(const std::vector<std::string>& paths, std::string& menu,
                     std::vector<std::string>& lessons, std::string& error) {
  menu.clear();
  lessons.clear();
  auto setMenu = [&](const std::string& m) {
    if (!menu.empty() && menu != m) {
      error = "two menus given: " + menu + " and " + m;
      return false;
    }
    menu = m;
    return true;
  };
  for (const std::string& p : paths) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      if (fs::is_regular_file(fs::path(p) / "menu.txt", ec) &&
          !setMenu((fs::path(p) / "menu.txt").string()))
        return false;
      lessons.push_back(p);
    } else if (fs::path(p).extension() == ".les") {
      lessons.push_back(p);
    } else if (!setMenu(p)) {
      return false;
    }
  }
  Diagnostics diag;
  lessons = ExpandLessonPaths(lessons, diag);
  return true;
}

int PrintReport(const CheckReport& report, Lang lang, FILE* out, bool strict) {
  for (const Problem& p : report.problems)
    std::fprintf(out, "%s\n", FormatProblem(p, lang, strict).c_str());
  return report.Clean(strict) ? 0 : 1;
}

namespace {

void CheckHelp(Lang lang, FILE* out) {
  if (lang == Lang::Ru)
    std::fputs(
        "Использование: lessonc check [--lang ru|en] [--strict] ПАПКА_КЛАССА... | МЕНЮ УРОК...\n"
        "Проверяет исходные тексты уроков и меню и сообщает о каждой ошибке с файлом и строкой:\n"
        "обо всём, что программа прочтёт неверно, обрежет, пропустит или откажется показать,\n"
        "и предупреждает об ошибках содержания (повторы, подсказки, неверные указания).\n"
        "Несколько папок классов проверяются вместе: повторы ищутся во всём курсе.\n"
        "  --lang ru|en  язык сообщений (по умолчанию из LESSONC_LANG или LANG)\n"
        "  --strict      предупреждения считаются ошибками\n"
        "Код выхода: 0 — ошибок нет, 1 — есть ошибки, 2 — неверный вызов.\n",
        out);
  else
    std::fputs(
        "Usage: lessonc check [--lang ru|en] [--strict] CLASSDIR... | MENU LESSON...\n"
        "Checks lesson and menu sources and reports every problem with its file and line:\n"
        "whatever the tutor would read wrongly, cut, skip or refuse to show, and warnings\n"
        "about faults of the content (repeated items, giveaways, misleading statements).\n"
        "Several class folders are checked together: repeats are looked for in the whole course.\n"
        "  --lang ru|en  the language of the messages (default from LESSONC_LANG or LANG)\n"
        "  --strict      warnings count as errors\n"
        "Exit status: 0 no errors, 1 errors found, 2 wrong use.\n",
        out);
}

}  // namespace

int CheckCommand(int argc, char** argv) {
  Lang lang = LangFromEnvironment();
  bool strict = false;
  std::vector<std::string> paths;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      CheckHelp(lang, stdout);
      return 0;
    }
    if (a == "--strict") {
      strict = true;
    } else if (a == "--lang" && i + 1 < argc &&
               (std::strcmp(argv[i + 1], "ru") == 0 || std::strcmp(argv[i + 1], "en") == 0)) {
      lang = std::strcmp(argv[++i], "ru") == 0 ? Lang::Ru : Lang::En;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr,
                   lang == Lang::Ru ? "lessonc check: неизвестный параметр «%s»\n"
                                    : "lessonc check: unknown option \"%s\"\n",
                   EscapeControls(a).c_str());
      CheckHelp(lang, stderr);
      return 2;
    } else {
      paths.push_back(a);
    }
  }
  if (paths.empty()) {
    CheckHelp(lang, stderr);
    return 2;
  }
  for (const std::string& p : paths) {
    std::error_code ec;
    if (!fs::exists(p, ec))
      return Fail(EscapeControls(lang == Lang::Ru ? p + ": нет такого файла или папки"
                                                  : p + ": no such file or folder"));
  }
  // Several folders that each hold a menu are several classes of one course.
  bool classes = paths.size() > 1;
  for (const std::string& p : paths) {
    std::error_code ec;
    if (!fs::is_directory(p, ec) || !fs::is_regular_file(fs::path(p) / "menu.txt", ec))
      classes = false;
  }
  std::vector<ClassSources> course;
  std::string error;
  if (classes) {
    for (const std::string& p : paths) {
      ClassSources c;
      if (!SortSourcePaths({p}, c.menu, c.lessons, error)) return Fail(EscapeControls(error));
      course.push_back(std::move(c));
    }
  } else {
    ClassSources c;
    if (!SortSourcePaths(paths, c.menu, c.lessons, error)) return Fail(EscapeControls(error));
    course.push_back(std::move(c));
  }
  CheckReport report;
  CheckCourse(course, report);
  const int status = PrintReport(report, lang, stdout, strict);
  size_t lessons = 0;
  for (const ClassSources& c : course) lessons += c.lessons.size();
  std::fprintf(stderr, "%s\n",
               SummaryLine(lessons, report.Errors(), report.Warnings(), lang, strict).c_str());
  return status;
}

int UnpackCommand(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: lessonc unpack MENUFILE LESSONFILE DIR\n", stderr);
    return 2;
  }
  std::vector<uint8_t> menuFile, lessonFile;
  std::string error;
  if (!ReadWholeFile(argv[0], menuFile, error) || !ReadWholeFile(argv[1], lessonFile, error))
    return Fail(error);
  UnpackedClass unpacked;
  if (!UnpackClass(menuFile, lessonFile, unpacked, error))
    return Fail(std::string(argv[0]) + ": " + error);
  const fs::path dir(argv[2]);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Fail(dir.string() + ": " + ec.message());
  std::vector<fs::path> targets{dir / "menu.txt"};
  for (const auto& l : unpacked.lessons) targets.push_back(dir / (l.name + ".les"));
  // symlink_status: a link planted there counts, even one that leads nowhere.
  for (const fs::path& t : targets)
    if (fs::exists(fs::symlink_status(t, ec)))
      return Fail(t.string() + " exists already; unpack into an empty folder");
  if (!WriteText(dir / "menu.txt", unpacked.menuSource, error)) return Fail(error);
  for (const auto& l : unpacked.lessons)
    if (!WriteText(dir / (l.name + ".les"), l.source, error)) return Fail(error);
  for (const std::string& w : unpacked.warnings)
    std::fprintf(stderr, "lessonc: warning: %s\n", w.c_str());
  std::fprintf(stderr, "%zu lessons and menu.txt written to %s\n", unpacked.lessons.size(),
               dir.string().c_str());
  return 0;
}

}  // namespace lessonc
