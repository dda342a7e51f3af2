// The report of a check: problems in two languages, their printing (control
// characters escaped), the closing summary, and the reading of a source with
// its encoding faults.
#include <algorithm>
#include <cstdlib>

#include "tools/check.h"
#include "tools/check_text.h"

namespace lessonc {

namespace {

// One whole UTF-8 character of 2 to 4 bytes.
bool DecodeOne(const std::string& s, char32_t& u) {
  const auto b = static_cast<unsigned char>(s[0]);
  const size_t len = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len != s.size()) return false;
  u = b & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) u = (u << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
  return true;
}

std::string HexBytes(const std::string& s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace

void CheckReport::Add(const std::string& file, int line, std::string en, std::string ru) {
  problems.push_back(Problem{file, line, 0, std::move(en), std::move(ru), Severity::Error});
}

void CheckReport::Warn(const std::string& file, int line, std::string en, std::string ru) {
  problems.push_back(Problem{file, line, 0, std::move(en), std::move(ru), Severity::Warning});
}

size_t CheckReport::Errors() const {
  return static_cast<size_t>(std::count_if(problems.begin(), problems.end(), [](const Problem& p) {
    return p.severity == Severity::Error;
  }));
}

size_t CheckReport::Warnings() const {
  return problems.size() - Errors();
}

std::string EscapeControls(const std::string& utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x20 || b == 0x7F) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else if (b == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      const auto c = static_cast<unsigned char>(utf8[++i]);
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

std::string FormatProblem(const Problem& p, Lang lang, bool strict) {
  std::string s = p.file;
  if (p.line > 0) s += ":" + N(p.line);
  if (p.line > 0 && p.column > 0) s += ":" + N(p.column);
  const bool error = p.severity == Severity::Error || strict;
  if (lang == Lang::Ru)
    s += (error ? ": ошибка: " : ": предупреждение: ") + p.ru;
  else
    s += (error ? ": error: " : ": warning: ") + p.en;
  return EscapeControls(s);
}

namespace {

// The Russian noun form for a count: 1 урок, 2 урока, 5 уроков (11–14 take the third).
std::string RuCount(size_t n, const char* one, const char* few, const char* many) {
  const size_t last = n % 10, lastTwo = n % 100;
  const char* form = (lastTwo >= 11 && lastTwo <= 14) ? many
                     : last == 1                      ? one
                     : (last >= 2 && last <= 4)       ? few
                                                      : many;
  return std::to_string(n) + " " + form;
}

std::string EnCount(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string SummaryLine(size_t lessons, size_t errors, size_t warnings, Lang lang, bool strict) {
  if (strict) {
    errors += warnings;
    warnings = 0;
  }
  if (lang == Lang::Ru) {
    const std::string checked = "проверено: " + RuCount(lessons, "урок", "урока", "уроков");
    if (errors == 0 && warnings == 0) return "Замечаний нет (" + checked + ")";
    std::string s;
    if (errors) s = RuCount(errors, "ошибка", "ошибки", "ошибок");
    if (warnings)
      s += (s.empty() ? "" : ", ") +
           RuCount(warnings, "предупреждение", "предупреждения", "предупреждений");
    return s + " (" + checked + ")";
  }
  const std::string checked = EnCount(lessons, "lesson", "lessons") + " checked";
  if (errors == 0 && warnings == 0) return "clean (" + checked + ")";
  std::string s;
  if (errors) s = EnCount(errors, "error", "errors");
  if (warnings) s += (s.empty() ? "" : ", ") + EnCount(warnings, "warning", "warnings");
  return s + " (" + checked + ")";
}

Lang LangFromEnvironment() {
  for (const char* var : {"LESSONC_LANG", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    return std::string(v).rfind("ru", 0) == 0 ? Lang::Ru : Lang::En;
  }
  return Lang::En;
}

bool ReadSourceChecked(const std::string& path, SourceFile& out, CheckReport& report) {
  Diagnostics diag;
  if (ReadSource(path, out, diag)) return true;
  // The reader's own messages are English only; word them in both languages.
  if (!out.readError.empty()) {
    report.Add(path, 0, out.readError, "не удаётся прочитать файл (" + out.readError + ")");
    return false;
  }
  for (const SourceFile::BadCharacter& b : out.badCharacters) {
    std::string code;
    char32_t u = 0;
    const bool whole = b.bytes.size() > 1 && DecodeOne(b.bytes, u);
    if (whole) {
      static const char kHex[] = "0123456789ABCDEF";
      code = "U+";
      for (int shift = u > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4)
        code += kHex[(u >> shift) & 15];
    }
    const std::string bytes = HexBytes(b.bytes);
    report.problems.push_back(
        Problem{path, b.line, b.column,
                whole ? "the character \"" + b.bytes + "\" (" + code +
                            ") has no code in CP866, the tutor's code page"
                      : "the byte " + bytes + " is not UTF-8 (save the file as UTF-8)",
                whole ? "символа «" + b.bytes + "» (" + code +
                            ") нет в кодировке CP866, которой пользуется программа"
                      : "байт " + bytes + " — не UTF-8 (сохраните файл в кодировке UTF-8)",
                Severity::Error});
  }
  // The lines hold "?" for each such character, so the rest of the file is checked.
  return true;
}

}  // namespace lessonc
