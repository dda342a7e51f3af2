// The authors' check of lesson and menu sources: everything the tutor would read
// wrongly, cut, skip, beep at or draw off the screen, found before a pupil meets
// it. Every exercise is followed the way the tutor reads it, line by line, so a
// missing end line shows up where the tutor would lose its way.
#pragma once
#include <string>
#include <vector>

#include "tools/course_source.h"

namespace lessonc {

enum class Lang { En, Ru };

struct Problem {
  std::string file;
  int line = 0;  // 1-based; 0 for the file as a whole
  std::string en;
  std::string ru;
};

struct CheckReport {
  std::vector<Problem> problems;
  void Add(const std::string& file, int line, std::string en, std::string ru);
  bool Clean() const { return problems.empty(); }
};

// "file:line: message" in the author's language.
std::string FormatProblem(const Problem& p, Lang lang);

// --lang wins; otherwise LESSONC_LANG, then LANG ("ru…" gives Russian).
Lang LangFromEnvironment();

// One lesson source, already in CP866.
void CheckLesson(const SourceFile& lesson, CheckReport& report);

// A menu source. `lessonNames` are the lessons a {name} may refer to; when
// `lessonOffsets` is not empty it holds each lesson's offset in the lesson file
// (same order as the names), so that offsets beyond the menu's five digits show.
void CheckMenu(const SourceFile& menu, const std::vector<std::string>& lessonNames,
               const std::vector<uint32_t>& lessonOffsets, CheckReport& report);

// Reads and checks a class: the menu (may be empty, then only the lessons are
// checked) and the lesson files, laid out as `lessonc build` lays them out.
void CheckClass(const std::string& menuPath, const std::vector<std::string>& lessonPaths,
                CheckReport& report);

// Reads a source for the check: like ReadSource, with every line that is not
// UTF-8 or holds a character CP866 lacks reported in both languages.
bool ReadSourceChecked(const std::string& path, SourceFile& out, CheckReport& report);

}  // namespace lessonc
