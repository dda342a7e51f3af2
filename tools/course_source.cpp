#include "tools/course_source.h"

#include <cctype>

#include "platform/cp866.h"
#include "tools/sections.h"

namespace lessonc {

namespace {
std::string Where(const std::string& file, int line) {
  return line > 0 ? file + ":" + std::to_string(line) : file;
}
}  // namespace

void Diagnostics::Error(const std::string& file, int line, const std::string& message) {
  errors.push_back(Where(file, line) + ": error: " + message);
}

void Diagnostics::Warning(const std::string& file, int line, const std::string& message) {
  warnings.push_back(Where(file, line) + ": warning: " + message);
}

bool ReadSource(const std::string& path, SourceFile& out, Diagnostics& diag) {
  out.path = path;
  out.lines.clear();
  out.readError.clear();
  out.badCharacters.clear();
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(path, bytes, error)) {
    out.readError = error;
    diag.Error(path, 0, error);
    return false;
  }
  std::string text(bytes.begin(), bytes.end());
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  bool ok = true;
  size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    std::string raw = text.substr(start, nl - start);
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    ++number;
    SourceLine line;
    line.number = number;
    // Each bad character is reported and stands as "?" in the line, and the
    // conversion goes on after it.
    size_t from = 0, bad = 0;
    std::string part;
    while (part.clear(), !platform::Utf8ToCp866(std::string_view(raw).substr(from), part, &bad)) {
      line.text += part;
      const size_t at = from + bad;
      // A whole character CP866 lacks is one finding; malformed UTF-8 (a stray or
      // missing continuation byte, an overlong form, a surrogate) is one finding
      // per byte, as a decoder that stops at each bad byte sees it.
      char32_t u = 0;
      const int whole = platform::DecodeUtf8Char(std::string_view(raw).substr(at), u);
      const size_t len = whole == 0 ? 1 : static_cast<size_t>(whole);
      int column = 1;
      for (size_t k = 0; k < at; ++k) column += (static_cast<unsigned char>(raw[k]) & 0xC0) != 0x80;
      const std::string shown = raw.substr(at, len);
      out.badCharacters.push_back({number, at, column, shown});
      diag.Error(
          path, number,
          "column " + std::to_string(column) + ": " +
              (whole == 0 ? "the byte " + std::to_string(static_cast<unsigned char>(raw[at])) +
                                " is not valid UTF-8"
                          : "\"" + shown + "\" has no code in CP866"));
      line.text += '?';
      from = at + len;
      ok = false;
    }
    line.text += part;
    out.lines.push_back(std::move(line));
    start = nl + 1;
  }
  return ok;
}

std::string ScriptBytes(const SourceFile& source) {
  std::string s;
  for (const SourceLine& l : source.lines) {
    s += l.text;
    s += "\r\n";
  }
  return s;
}

std::vector<MenuLineParts> SplitMenu(const SourceFile& menu) {
  std::vector<MenuLineParts> parts(menu.lines.size());
  bool inMenu = false;
  for (size_t i = 0; i < menu.lines.size(); ++i) {
    const std::string line = menu.lines[i].text.substr(0, 255);
    MenuLineParts& p = parts[i];
    if (!inMenu) {
      if (line.size() >= 3 && line[0] == '[' && (line[1] == 'M' || line[1] == '\x8C')) {
        p.kind = MenuLineParts::Kind::Header;
        p.menuNumber = MenuReferenceNumber(line).substr(0, 5);
        inMenu = true;
      }
      continue;
    }
    if (!line.empty() && line[0] == '#') {
      p.kind = MenuLineParts::Kind::End;
      inMenu = false;
      continue;
    }
    p.kind = MenuLineParts::Kind::Line;
    const size_t dot = line.find('.');
    if (dot == std::string::npos) {
      p.value = line.substr(0, 5);
      p.valueStart = 0;
    } else {
      p.hasDot = true;
      p.text = line.substr(0, dot).substr(0, 100);
      p.value = line.substr(dot + 1, 10).substr(0, 5);
      p.valueStart = dot + 1;
    }
  }
  return parts;
}

std::vector<LessonRef> FindLessonRefs(const SourceFile& menu, Diagnostics& diag) {
  std::vector<LessonRef> refs;
  const std::vector<MenuLineParts> parts = SplitMenu(menu);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].kind != MenuLineParts::Kind::Line) continue;
    const std::string& line = menu.lines[i].text;
    const size_t at = parts[i].valueStart;
    if (at >= line.size() || line[at] != '{') continue;
    const size_t close = line.find('}', at);
    const int number = menu.lines[i].number;
    if (close == std::string::npos) {
      diag.Error(menu.path, number, "lesson reference without its closing \"}\"");
      continue;
    }
    const std::string name = line.substr(at + 1, close - at - 1);
    bool valid = !name.empty();
    for (char c : name)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) valid = false;
    if (!valid) {
      diag.Error(menu.path, number,
                 "bad lesson name \"" + platform::Cp866ToUtf8(name) +
                     "\" (letters, digits, \"_\" and \"-\")");
      continue;
    }
    if (line.find_first_not_of(' ', close + 1) != std::string::npos) {
      diag.Error(menu.path, number, "nothing may follow the lesson reference {" + name + "}");
      continue;
    }
    refs.push_back(LessonRef{i, at, close + 1, name});
  }
  return refs;
}

bool ParseMenuNumber(const std::string& text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t v = 0;
  size_t digits = 0;
  if (i < text.size() && text[i] == '$') {
    ++i;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i, ++digits)
      v = v * 16 + (std::isdigit(static_cast<unsigned char>(text[i]))
                        ? text[i] - '0'
                        : (std::tolower(text[i]) - 'a' + 10));
  } else {
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits)
      v = v * 10 + (text[i] - '0');
  }
  if (digits == 0 || i != text.size()) return false;
  value = static_cast<int32_t>(negative ? -v : v);
  return true;
}

std::string MenuReferenceNumber(const std::string& reference) {
  if (reference.size() < 2) return {};
  const size_t close = reference.find(']');
  return reference.substr(2,
                          close == std::string::npos || close < 2 ? std::string::npos : close - 2);
}

}  // namespace lessonc
